/*
 * Judges a picture's path by its name first, then on the disk. The extension picks the format;
 * stat then tells an existing file from a name still to be created, for which the directory is
 * looked up instead. The caller's target is filled in last, once nothing has refused.
 */
#include "table/plot/plot_target.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace korvin {
namespace {

// Lowers the letters of text alone, so end must be given in lower case.
bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != end[i]) return false;
  return true;
}

struct Extension {
  std::string_view text;
  PlotFormat format;
};
constexpr Extension kExtensions[] = {
    {".svg", PlotFormat::kSvg},
    {".png", PlotFormat::kPng},
    {".pdf", PlotFormat::kPdf},
};

}  // namespace

bool plot_format_of(std::string_view path, PlotFormat& format) {
  auto slash = path.rfind('/');
  // Looks at the part after the last slash, so that "out/.svg" is judged as ".svg" and has no
  // format.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const Extension& e : kExtensions) {
    // A name that is only the extension (".svg") is a hidden file without one.
    if (name.size() > e.text.size() && ends_with_ignoring_case(name, e.text)) {
      format = e.format;
      return true;
    }
  }
  return false;
}

bool check_plot_target(const std::string& path, int input_fd, PlotTarget& target,
                       std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = "cannot draw " + path + ": " + why;
    return false;
  };
  PlotFormat format;
  if (!plot_format_of(path, format))
    return refuse("the plot's name must end in .svg, .png or .pdf");
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
    struct stat in {};
    if (input_fd >= 0 && ::fstat(input_fd, &in) == 0 && in.st_dev == st.st_dev &&
        in.st_ino == st.st_ino)
      return refuse("it is the input file");
  } else if (errno != ENOENT) {
    return refuse(std::strerror(errno));
  } else {
    auto slash = path.rfind('/');
    // The slash is kept: "/fit.svg" gives "/", where cutting before it would give an empty path,
    // which stat refuses.
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::stat(directory.c_str(), &st) != 0) return refuse(std::strerror(errno));
  }
  target = {path, format};
  return true;
}

}  // namespace korvin
