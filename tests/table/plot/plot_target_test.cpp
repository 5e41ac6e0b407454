/*
 * Checks which output paths the plot writer will take and which picture format each path selects.
 * The extension tests are pure string lookups, while the target tests build real files, links, a
 * FIFO and a device node in a scratch directory and pass their paths to check_plot_target with an
 * open descriptor of the input. A refusal must give the exact message "cannot draw", the path and
 * a reason; an acceptance must fill in the target's path and format.
 */
#include "table/plot/plot_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/table/plot/picture.h"

namespace korvin {
namespace {

TEST(PlotFormatOf, TheExtensionNamesTheFormat) {
  struct Case {
    const char* path;
    bool known;
    PlotFormat format;
    const char* why;
  };
  // Only the text after the last dot of the final path component counts, in either case: "a.b.Svg"
  // gives SVG, whereas "plot.svg.gz" ends in gz and is unknown. A name whose only dot is its first
  // character has no extension.
  const Case cases[] = {
      {"plot.svg", true, PlotFormat::kSvg, "SVG"},
      {"out/plot.png", true, PlotFormat::kPng, "PNG in a directory"},
      {"plot.pdf", true, PlotFormat::kPdf, "PDF"},
      {"PLOT.PDF", true, PlotFormat::kPdf, "any case"},
      {"a.b.Svg", true, PlotFormat::kSvg, "the last extension counts"},
      {"data.csv", false, PlotFormat::kSvg, "a data file"},
      {"plot", false, PlotFormat::kSvg, "no extension"},
      {"plot.svg.gz", false, PlotFormat::kSvg, "compressed"},
      {".svg", false, PlotFormat::kSvg, "a hidden file without extension"},
      {"dir/.png", false, PlotFormat::kSvg, "the same in a directory"},
      {"plot.svg/", false, PlotFormat::kSvg, "a directory"},
      {"plot.jpeg", false, PlotFormat::kSvg, "a format cairo does not write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotFormat format = PlotFormat::kSvg;
    EXPECT_EQ(plot_format_of(c.path, format), c.known) << c.path;
    // The format column of an unknown path is a filler, so it is compared only when the path is
    // recognised.
    if (c.known) {
      EXPECT_EQ(format, c.format);
    }
  }
}

class PlotTargetTest : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body but not TearDown, which is why input_ starts at -1
  // and is tested before closing.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    test::write_file(scratch_.path() / "in.csv", "beta,diameter,reynolds\n");
    input_ = ::open(file("in.csv").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input_, 0);
  }
  void TearDown() override {
    if (input_ >= 0) ::close(input_);
  }
  std::string file(const std::string& name) const { return (scratch_.path() / name).string(); }
  test::ScratchDir scratch_;
  int input_ = -1;
};

TEST_F(PlotTargetTest, TargetsThatCannotTakeAPictureAreRefused) {
  ASSERT_EQ(::mkfifo(file("fifo.svg").c_str(), 0600), 0);
  std::filesystem::create_directory(file("dir.svg"));
  // The link shares the input's inode under another name with a valid extension, so comparing path
  // strings would miss it.
  ASSERT_EQ(::link(file("in.csv").c_str(), file("in.png").c_str()), 0);
  std::filesystem::create_symlink(file("in.csv"), file("link.pdf"));
  test::write_file(scratch_.path() / "plain", "x");
  struct Case {
    std::string path;
    const char* reason;
    const char* why;
  };
  // The first three rows fail on the extension alone: in.csv is refused for its name although it
  // is also the input.
  const Case cases[] = {
      {file("in.csv"), "the plot's name must end in .svg, .png or .pdf", "the input's own name"},
      {file("plot.jpg"), "the plot's name must end in .svg, .png or .pdf", "another extension"},
      {"/dev/null", "the plot's name must end in .svg, .png or .pdf", "a device"},
      {file("fifo.svg"), "it is not a regular file", "a FIFO"},
      {file("dir.svg"), "it is not a regular file", "a directory"},
      {file("in.png"), "it is the input file", "a hard link to the input"},
      {file("link.pdf"), "it is the input file", "a symbolic link to the input"},
      {file("missing/plot.svg"), "No such file or directory", "a directory that is not there"},
      {file("plain/plot.svg"), "Not a directory", "a file where a directory should be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotTarget target;
    std::string error;
    EXPECT_FALSE(check_plot_target(c.path, input_, target, error));
    EXPECT_EQ(error, "cannot draw " + c.path + ": " + c.reason);
  }
  // The refusal must leave what stood at the path: the FIFO is still a FIFO and the input keeps
  // its bytes.
  struct stat st {};
  ASSERT_EQ(::stat(file("fifo.svg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
  EXPECT_EQ(test::read_file(file("in.csv")), "beta,diameter,reynolds\n");
}

TEST_F(PlotTargetTest, DevicesAreRefusedWhateverTheirName) {
  const std::string dev = file("null.svg");
  // Creating a device node needs privilege, so an ordinary user skips the test. The .svg name gets
  // past the extension rule, leaving the file type as the reason.
  if (::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (not root)";
  PlotTarget target;
  std::string error;
  EXPECT_FALSE(check_plot_target(dev, input_, target, error));
  EXPECT_EQ(error, "cannot draw " + dev + ": it is not a regular file");
}

TEST_F(PlotTargetTest, NewAndOtherFilesAreAccepted) {
  test::write_file(scratch_.path() / "old.PDF", "old");
  struct Case {
    std::string path;
    int input;
    PlotFormat format;
    const char* why;
  };
  // An input of -1 means there is no input file to compare with.
  const Case cases[] = {
      {file("new.svg"), -1, PlotFormat::kSvg, "a new file, no input file"},
      {file("new.png"), -1, PlotFormat::kPng, "a new PNG"},
      {file("old.PDF"), input_, PlotFormat::kPdf, "an existing file that is not the input"},
      {"relative.svg", input_, PlotFormat::kSvg, "a name in the working directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotTarget target;
    std::string error;
    EXPECT_TRUE(check_plot_target(c.path, c.input, target, error)) << error;
    // The path is kept as given, so a relative name stays relative.
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.format, c.format);
  }
}

}  // namespace
}  // namespace korvin
