#include "table/plot/plot.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLabels = {"API 1990", "API 1985", "ASME 1984", "ISO 5167-2:2003"};

// The picture is 900 x 580 pixels; the title and the legend lie above the
// plot area, whose top tick label reaches up to row 82.
constexpr int kPlotAreaTop = 85;
constexpr int kLegendTop = 48;
constexpr int kLegendBottom = 80;

// A scratch directory that goes away with the test, passed or failed.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "korvin-plot-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool have_rsvg_convert() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Pixel {
  int r, g, b;
};

// A PNG decoded by cairo; empty if it could not be read.
struct Image {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image read_png(const fs::path& path) {
  Image image;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, data + y * stride + 4 * x, 4);
        int a = alpha ? static_cast<int>(v >> 24) : 255;
        // Premultiplied over white: transparent parts of the picture read white.
        auto channel = [&](int shift) { return static_cast<int>((v >> shift) & 0xFF) + 255 - a; };
        image.pixels.push_back({channel(16), channel(8), channel(0)});
      }
  }
  cairo_surface_destroy(s);
  return image;
}

// Renders svg with librsvg, as a viewer would; false if it refuses the file.
bool render(const fs::path& svg, const fs::path& png) {
  std::string command = "rsvg-convert '" + svg.string() + "' -o '" + png.string() + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

// A pixel of the series colour c, drawn opaque or at least half covering the
// white page: it lies on the line from white to c.
bool is_colour(Pixel p, PlotColour c) {
  const int want[3] = {c.r, c.g, c.b}, got[3] = {p.r, p.g, p.b};
  double num = 0, den = 0;
  for (int k = 0; k < 3; ++k) {
    num += (255.0 - got[k]) * (255.0 - want[k]);
    den += (255.0 - want[k]) * (255.0 - want[k]);
  }
  double cover = num / den;
  if (cover < 0.5 || cover > 1.05) return false;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(255.0 - cover * (255.0 - want[k]) - got[k]) > 10) return false;
  return true;
}

struct Box {
  int x0, y0, x1, y1;
};

std::vector<std::pair<int, int>> colour_pixels(const Image& image, PlotColour c, Box box) {
  std::vector<std::pair<int, int>> found;
  for (int y = std::max(0, box.y0); y < std::min(image.height, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(image.width, box.x1); ++x)
      if (is_colour(image.at(x, y), c)) found.push_back({x, y});
  return found;
}

// Ink of the text and the frame: dark and grey, unlike the navy markers.
bool dark(Pixel p) {
  int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
  return hi < 110 && hi - lo < 40;
}

int dark_pixels(const Image& image, Box box) {
  int n = 0;
  for (int y = box.y0; y < std::min(image.height, box.y1); ++y)
    for (int x = box.x0; x < std::min(image.width, box.x1); ++x) n += dark(image.at(x, y));
  return n;
}

std::vector<PlotSeries> labelled_series() {
  std::vector<PlotSeries> series;
  for (const auto& l : kLabels) series.push_back({l, {}});
  return series;
}

// Residuals of about 2 % over Re 1e4..1e7, 50 a series, a different pattern
// in each, as a calibration run gives them.
std::vector<PlotSeries> realistic_series() {
  auto series = labelled_series();
  for (std::size_t s = 0; s < series.size(); ++s)
    for (int i = 0; i < 50; ++i) {
      double log_re = 4 + 3.0 * i / 49;
      double residual = 2 * std::sin(0.7 * i + 1.3 * s) - 0.2 * s;
      series[s].points.push_back({std::pow(10.0, log_re), residual});
    }
  return series;
}

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory"; }

  fs::path file(const std::string& name) const { return scratch_.path() / name; }

  // Writes the plot and renders it; fails the test if either step fails.
  Image write_and_render(const std::string& title, const std::vector<PlotSeries>& series) {
    std::string error;
    EXPECT_TRUE(write_residual_plot(file("plot.svg").string(), title, series, error)) << error;
    svg_ = read_file(file("plot.svg"));
    EXPECT_TRUE(render(file("plot.svg"), file("plot.png"))) << "rsvg-convert refused the SVG";
    return read_png(file("plot.png"));
  }

  void require_renderer() {
    if (!have_rsvg_convert()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  }

  ScratchDir scratch_;
  std::string svg_;
};

TEST_F(PlotTest, EverySeriesShowsItsColourInThePlotAndTheLegend) {
  require_renderer();
  Image image = write_and_render("Residuals of calibration.csv", realistic_series());
  ASSERT_EQ(image.width, 900);
  ASSERT_EQ(image.height, 580);
  double previous_legend_x = 0;
  for (std::size_t s = 0; s < kLabels.size(); ++s) {
    SCOPED_TRACE(kLabels[s]);
    PlotColour c = plot_series_colour(s);
    EXPECT_GT(colour_pixels(image, c, {0, kPlotAreaTop, 900, 580}).size(), 500u);
    auto legend = colour_pixels(image, c, {0, kLegendTop, 900, kLegendBottom});
    ASSERT_GT(legend.size(), 20u);
    double legend_x = 0;
    for (auto [x, y] : legend) legend_x += x;
    legend_x /= legend.size();
    EXPECT_GT(legend_x, previous_legend_x + 60) << "legend entries in the order of the series";
    previous_legend_x = legend_x;
  }
}

TEST_F(PlotTest, MarkersOfASeriesAppearOnlyWhereItHasPoints) {
  require_renderer();
  for (std::size_t only = 0; only < kLabels.size(); ++only) {
    SCOPED_TRACE(kLabels[only]);
    auto series = labelled_series();
    series[only] = realistic_series()[only];
    Image image = write_and_render("One series", series);
    for (std::size_t s = 0; s < kLabels.size(); ++s) {
      auto in_plot = colour_pixels(image, plot_series_colour(s), {0, kPlotAreaTop, 900, 580});
      if (s == only)
        EXPECT_GT(in_plot.size(), 500u);
      else
        EXPECT_TRUE(in_plot.empty()) << kLabels[s] << " drawn without points";
    }
  }
}

// On a logarithmic axis Re = 10^5.5 lies half way between 1e4 and 1e7; a
// larger residual lies higher.
TEST_F(PlotTest, ReynoldsAxisIsLogarithmicAndResidualsRiseUpwards) {
  require_renderer();
  auto series = labelled_series();
  series[0].points = {{1e4, -1}, {std::pow(10.0, 5.5), 1}, {1e7, -1}};
  Image image = write_and_render("Three points", series);
  auto pixels = colour_pixels(image, plot_series_colour(0), {0, kPlotAreaTop, 900, 580});
  ASSERT_FALSE(pixels.empty());
  int min_x = 900, max_x = 0, min_y = 580, max_y = 0;
  for (auto [x, y] : pixels) {
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  }
  auto centre = [&](auto keep) {
    double sx = 0, sy = 0;
    int n = 0;
    for (auto [x, y] : pixels)
      if (keep(x, y)) sx += x, sy += y, ++n;
    return std::pair{n ? sx / n : -1, n ? sy / n : -1};
  };
  auto left = centre([&](int x, int) { return x < min_x + 12; });
  auto right = centre([&](int x, int) { return x > max_x - 12; });
  auto middle = centre([&](int, int y) { return y < min_y + 12; });
  EXPECT_GT(right.first - left.first, 600) << "the points should span most of the width";
  EXPECT_NEAR(middle.first, (left.first + right.first) / 2, 3);
  EXPECT_LT(middle.second, left.second - 100);
  EXPECT_NEAR(left.second, right.second, 1);
}

// The zero line crosses the whole plot where a residual of 0 would lie, found
// from the markers of two points on either side of it or beyond it.
TEST_F(PlotTest, ZeroLineLiesWhereAResidualOfZeroWould) {
  require_renderer();
  struct Case {
    double left, right;
    const char* why;
  };
  const Case cases[] = {
      {-1, 1, "zero between the points"},
      {1, 3, "all residuals positive"},
      {-3, -1, "all residuals negative"},
      {0, 2, "a point on the line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto series = labelled_series();
    series[0].points = {{1e4, c.left}, {1e7, c.right}};
    Image image = write_and_render("Zero", series);
    auto pixels = colour_pixels(image, plot_series_colour(0), {0, kPlotAreaTop, 900, 580});
    ASSERT_FALSE(pixels.empty());
    double left_y = 0, right_y = 0;
    int left_n = 0, right_n = 0;
    for (auto [x, y] : pixels) (x < 450 ? left_y : right_y) += y, ++(x < 450 ? left_n : right_n);
    ASSERT_TRUE(left_n > 0 && right_n > 0);
    left_y /= left_n, right_y /= right_n;
    double expected = left_y + (0 - c.left) * (right_y - left_y) / (c.right - c.left);
    // Rows dark across the plot: the frame's top and bottom and the zero line.
    std::vector<int> lines;
    for (int y = kPlotAreaTop; y < 540; ++y)
      if (dark_pixels(image, {0, y, 900, y + 1}) > 600) lines.push_back(y);
    ASSERT_GE(lines.size(), 3u);
    bool found = false;
    for (int y : lines)
      if (y != lines.front() && y != lines.back()) found = found || std::fabs(y - expected) < 2;
    EXPECT_TRUE(found) << "no zero line near row " << expected;
  }
}

// The labels of the Reynolds axis, over any range, stand apart: the ink of
// the row of labels falls into groups no wider than one label, two at least,
// none touching the picture's edge.
TEST_F(PlotTest, ReynoldsTickLabelsDoNotCrowd) {
  require_renderer();
  struct Case {
    double lo, hi;
    const char* why;
  };
  const Case cases[] = {
      {4, 7, "three decades"},         {4, 6, "two decades"},
      {4, 5.8, "under two decades"},   {3.5, 4.3, "under a decade"},
      {5, 5.15, "a few percent"},      {5, 5.00001, "a few parts in a million"},
      {3, 9.3, "six decades"},         {2, 30, "many decades"},
      {-300, 300, "the double range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto series = labelled_series();
    for (int i = 0; i <= 10; ++i)
      series[0].points.push_back({std::pow(10.0, c.lo + (c.hi - c.lo) * i / 10), 0.2 * i});
    Image image = write_and_render("Labels", series);
    std::vector<int> ink(image.width, 0);
    for (int x = 0; x < image.width; ++x) ink[x] = dark_pixels(image, {x, 511, x + 1, 534});
    std::vector<std::pair<int, int>> groups;
    int blank = 1000;
    for (int x = 0; x < image.width; ++x) {
      if (ink[x] == 0) {
        ++blank;
        continue;
      }
      if (blank >= 8)
        groups.push_back({x, x});
      else
        groups.back().second = x;
      blank = 0;
    }
    ASSERT_GE(groups.size(), 2u);
    EXPECT_GT(groups.front().first, 0);
    EXPECT_LT(groups.back().second, image.width - 1);
    for (auto [from, to] : groups) EXPECT_LT(to - from, 80) << "labels run together at " << from;
  }
}

// The text is drawn as glyph outlines, so its words are not in the drawing:
// the SVG names them in <title> and <desc>, and the picture must show ink
// where the title and the legend labels are drawn, and none without them.
TEST_F(PlotTest, TitleLegendAndAxisTitlesAreNamedAndDrawn) {
  require_renderer();
  Image image = write_and_render("Residuals of a&b <1>.csv", realistic_series());
  EXPECT_NE(svg_.find("<title>Residuals of a&amp;b &lt;1&gt;.csv</title>"), std::string::npos);
  for (const auto& text : {"Pipe Reynolds number", "Residual (%)", "logarithmic", "API 1990",
                           "API 1985", "ASME 1984", "ISO 5167-2:2003"}) {
    SCOPED_TRACE(text);
    auto desc = svg_.find("<desc>");
    ASSERT_NE(desc, std::string::npos);
    EXPECT_NE(svg_.find(text, desc), std::string::npos);
  }
  const Box title_band{0, 0, 900, 42}, legend_band{0, kLegendTop, 900, kLegendBottom};
  const Box x_title_band{0, 540, 900, 580}, y_title_band{0, kPlotAreaTop, 32, 500};
  EXPECT_GT(dark_pixels(image, title_band), 100);
  EXPECT_GT(dark_pixels(image, legend_band), 100);
  EXPECT_GT(dark_pixels(image, x_title_band), 100);
  EXPECT_GT(dark_pixels(image, y_title_band), 50);

  auto unlabelled = realistic_series();
  for (auto& s : unlabelled) s.label.clear();
  Image bare = write_and_render("", unlabelled);
  EXPECT_EQ(dark_pixels(bare, title_band), 0);
  EXPECT_EQ(dark_pixels(bare, legend_band), 0);
}

TEST_F(PlotTest, TextThatIsNotUtf8IsReplacedNotRefused) {
  require_renderer();
  auto series = realistic_series();
  series[1].label = "API\xff 1985\x01";
  Image image = write_and_render("Residuals of caf\xe9.csv", series);
  EXPECT_EQ(image.width, 900);
  EXPECT_NE(svg_.find("<title>Residuals of caf\xEF\xBF\xBD.csv</title>"), std::string::npos);
  EXPECT_NE(svg_.find("API\xEF\xBF\xBD 1985\xEF\xBF\xBD"), std::string::npos);
}

// Inputs that give an empty, zero or infinite range must still give a
// picture, with the points that can be drawn and nothing else.
TEST_F(PlotTest, DegenerateInputsGiveAPicture) {
  require_renderer();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<PlotPoint> points;
    bool drawn;
    const char* why;
  };
  const Case cases[] = {
      {{}, false, "no points at all"},
      {{{2e5, 0.4}}, true, "a single point"},
      {{{2e5, 0.4}, {2e5, -1.2}, {2e5, 1.7}}, true, "all points at one Reynolds number"},
      {{{1e4, 0.5}, {1e5, 0.5}, {1e6, 0.5}}, true, "all residuals equal"},
      {{{1e5, 0}, {1e5, 0}}, true, "one point twice, at zero residual"},
      {{{1e5, 0.1}, {1.0000001e5, 0.2}}, true, "a Reynolds range far below a decade"},
      {{{1e-300, 1}, {1e300, -1}}, true, "a Reynolds range of six hundred decades"},
      {{{1e5, 1e308}, {1e6, -1e308}}, true, "residuals at the edge of the double range"},
      {{{1e5, 1e-300}, {1e6, -1e-300}}, true, "residuals at the edge of underflow"},
      {{{nan, 1}, {1e5, nan}, {inf, 1}, {1e5, -inf}, {0, 1}, {-1e5, 1}},
       false,
       "only values that cannot be drawn"},
      {{{nan, 1}, {3e5, 0.7}, {1e5, inf}}, true, "values that cannot be drawn beside one that can"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto series = labelled_series();
    series[2].points = c.points;
    Image image = write_and_render("Degenerate", series);
    ASSERT_EQ(image.width, 900);
    for (const char* bad : {"nan", "inf"}) EXPECT_EQ(svg_.find(bad), std::string::npos) << bad;
    auto markers = colour_pixels(image, plot_series_colour(2), {0, kPlotAreaTop, 900, 580});
    if (c.drawn)
      EXPECT_GT(markers.size(), 8u);
    else
      EXPECT_TRUE(markers.empty());
    EXPECT_GT(dark_pixels(image, {0, 510, 900, 540}), 20) << "tick labels of the Reynolds axis";
  }
}

TEST_F(PlotTest, NoSeriesAtAllGivesAnEmptyFrame) {
  require_renderer();
  Image image = write_and_render("Nothing", {});
  EXPECT_EQ(image.width, 900);
  EXPECT_EQ(dark_pixels(image, {0, kLegendTop, 900, kLegendBottom}), 0);
}

// In grey print the four series differ by their lightness.
TEST(PlotColours, SeriesDifferInLightness) {
  auto luma = [](PlotColour c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
  for (std::size_t a = 0; a < 4; ++a)
    for (std::size_t b = a + 1; b < 4; ++b) {
      SCOPED_TRACE(kLabels[a] + " and " + kLabels[b]);
      EXPECT_GT(std::fabs(luma(plot_series_colour(a)) - luma(plot_series_colour(b))), 35);
    }
  for (std::size_t a = 0; a < 4; ++a) EXPECT_LT(luma(plot_series_colour(a)), 215) << "on white";
}

TEST_F(PlotTest, FailedWritesSayWhyAndLeaveNothingBehind) {
  fs::create_directory(file("existing"));
  std::ofstream(file("plain")) << "x";
  struct Case {
    fs::path path;
    const char* reason;
    const char* why;
  };
  const Case cases[] = {
      {file("missing") / "plot.svg", "No such file or directory", "a directory that is not there"},
      {file("plain") / "plot.svg", "Not a directory", "a file where a directory should be"},
      {file("existing"), "Is a directory", "the path names a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string error;
    EXPECT_FALSE(write_residual_plot(c.path.string(), "t", realistic_series(), error));
    EXPECT_EQ(error, "cannot write " + c.path.string() + ": " + c.reason);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(scratch_.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"existing", "plain"}));
  EXPECT_TRUE(fs::is_empty(file("existing")));
}

TEST_F(PlotTest, ReadOnlyDirectoryIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  fs::create_directory(file("locked"));
  fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  std::string path = (file("locked") / "plot.svg").string();
  EXPECT_FALSE(write_residual_plot(path, "t", realistic_series(), error));
  EXPECT_EQ(error, "cannot write " + path + ": Permission denied");
  fs::permissions(file("locked"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(file("locked")));
}

TEST_F(PlotTest, AnExistingFileIsReplacedWithTheUsualPermissions) {
  std::ofstream(file("plot.svg")) << "old picture";
  std::string error;
  ASSERT_TRUE(write_residual_plot(file("plot.svg").string(), "t", realistic_series(), error))
      << error;
  std::string svg = read_file(file("plot.svg"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(file("plot.svg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 1);
}

// Large sets must stay a size that a viewer opens: markers of a series that
// fall on the same pixel are drawn once.
TEST(PlotSize, ManyPointsStayUsable) {
  struct Case {
    std::size_t per_series;
    bool same_spot;
    std::size_t max_bytes;
    const char* why;
  };
  const Case cases[] = {
      {50000, false, 14'000'000, "200,000 scattered points"},
      {100000, true, 120'000, "400,000 points on four spots"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto series = labelled_series();
    unsigned state = 12345;
    auto next = [&] { return (state = state * 1103515245u + 12345u) / 4294967296.0; };
    for (auto& s : series)
      for (std::size_t i = 0; i < c.per_series; ++i)
        s.points.push_back(c.same_spot ? PlotPoint{1e5, 0.5}
                                       : PlotPoint{std::pow(10.0, 4 + 3 * next()), 4 * next() - 2});
    std::string svg, error;
    ASSERT_TRUE(render_residual_plot("Large", series, svg, error)) << error;
    EXPECT_LT(svg.size(), c.max_bytes);
  }
}

// cairo and fontconfig keep their font caches until told to let them go.
class ReleaseFonts : public ::testing::Environment {
 public:
  void TearDown() override { release_plot_fonts(); }
};
const auto* const kReleaseFonts = ::testing::AddGlobalTestEnvironment(new ReleaseFonts);

}  // namespace
