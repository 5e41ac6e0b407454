/*
 * Renders pictures built in memory and checks the pixels that come out. A test typically fills a
 * PlotPicture, asks plot_geometry where its values should land, and has draw encode the picture
 * and rasterise it at 1000 by 780; it then counts pixels of a known colour in small boxes around
 * those places. The tests of the x axis and zero line measure the drawn markers against one
 * another instead. Axis limits, colours and file sizes are checked without an image, and the last
 * tests write to a scratch directory. A missing renderer skips only its format.
 */
#include "table/plot/plot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "table/plot/plot_geometry.h"
#include "tests/table/plot/picture.h"

namespace korvin {
namespace {

using test::Box;
using test::colour_pixels;
using test::dark_pixels;
using test::Image;

// The position in this list is the panel's index, and the tests below use bare numbers for it: 0
// is API 1990, 3 is the ISO panel. A change of order would break them.
const char* const kLabels[] = {"API 1990", "API 1985", "ASME 1984", "ISO 5167-2:2003"};

struct Format {
  PlotFormat format;
  const char* name;
  const char* tool;  // what renders it; nullptr: read directly
};
// Tests that need one image only take kFormats[1], the PNG, because it is read without an external
// tool and so is not skipped. Keep it second.
constexpr Format kFormats[] = {
    {PlotFormat::kSvg, "SVG", "rsvg-convert"},
    {PlotFormat::kPng, "PNG", nullptr},
    {PlotFormat::kPdf, "PDF", "pdftoppm"},
};

// Four labelled panels without points. Count and rms stay 0 unless a test sets them, and only
// panel 3 is flagged to draw its uncertainty band.
PlotPicture empty_panels() {
  PlotPicture p;
  p.title = "Residuals of test.csv";
  for (const char* l : kLabels) p.panels.push_back({l, {}, 0, 0, false});
  p.panels[3].uncertainty_band = true;
  return p;
}

// Residuals of about 1 % over Re 1e4..1e7, 50 a panel, a different pattern in
// each, as a calibration run gives them.
PlotPicture realistic() {
  PlotPicture p = empty_panels();
  for (std::size_t s = 0; s < kPlotPanels; ++s) {
    for (int i = 0; i < 50; ++i) {
      // Dividing by 49 puts the last of the 50 points on the end of the range: i = 0 gives 4 and i
      // = 49 gives 7.
      double log_re = 4 + 3.0 * i / 49;
      // The panel index shifts both the phase and the level, so the panels differ. All residuals
      // stay within -1.1 to 0.8, inside an axis a few percent wide.
      double residual = 0.8 * std::sin(0.7 * i + 1.3 * s) - 0.1 * s;
      // Every seventh point, i = 0, 7, ... 49, is marked as outside the limits, so eight of the
      // fifty in a panel are hollow.
      p.panels[s].points.push_back({std::pow(10.0, log_re), residual, 0.5, i % 7 != 0});
    }
    // The count is a field of its own and not taken from the points. Here it equals their number;
    // the title test raises it to see how the two are told apart.
    p.panels[s].count = 50;
    // Set by hand, not worked out from the residuals above; the title test expects this very value
    // as "rms 0.550 %".
    p.panels[s].rms = 0.55;
  }
  return p;
}

// Where a value lands in the picture, as whole pixels.
struct Spot {
  int x, y;
};
// Takes the Reynolds number itself, while px wants its logarithm, so this serves pictures with a
// Reynolds axis only. Tests of the other axes must find their positions another way.
Spot spot(const PlotGeometry& g, std::size_t panel, double re, double residual) {
  return {static_cast<int>(std::lround(g.px(panel, std::log10(re)))),
          static_cast<int>(std::lround(g.py(panel, residual)))};
}
// The right and bottom edges of a Box are exclusive, hence the + 1: a radius of 6 covers 13 by 13
// pixels with the spot in the middle.
Box around(Spot s, int r) { return {s.x - r, s.y - r, s.x + r + 1, s.y + r + 1}; }

class PlotTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so draw is not called without a
  // directory to work in.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory"; }

  // The picture in the format, rendered as a viewer would; skips the format's
  // case when its renderer is missing (said in the output).
  bool draw(const PlotPicture& picture, const Format& f, Image& image) {
    // A null tool means that no external program is needed, so the PNG case goes straight on to
    // rendering.
    if (f.tool != nullptr && !test::have_tool(f.tool)) {
      std::printf("skipped for %s: %s is not installed\n", f.name, f.tool);
      return false;
    }
    std::string error;
    // EXPECT and not ASSERT, since the fatal form can only be used in a function returning void.
    // The error text is printed on failure.
    EXPECT_TRUE(render_plot(picture, f.format, bytes_, error)) << error;
    image = test::rasterise(bytes_, f.format, scratch_.path());
    EXPECT_EQ(image.width, 1000) << "the renderer refused the picture";
    EXPECT_EQ(image.height, 780);
    // False stands for a skipped format as well as a picture of the wrong size. Callers move on in
    // both cases, so they do not look up pixels in an image that lacks them; a wrong size has
    // already been recorded as a failure above.
    return image.width == 1000 && image.height == 780;
  }

  test::ScratchDir scratch_;
  // Holds the encoded output of the latest draw, for tests that search the file itself as well as
  // its pixels.
  std::string bytes_;
};

// Four framed panels, each with its own points only, titled with its
// equation, n and rms; in every format.
TEST_F(PlotTest, FourPanelsEachWithItsTitleAndItsPoints) {
  PlotPicture picture = realistic();
  // One geometry serves all formats: the same pixel positions must hold for the SVG, the PNG and
  // the PDF.
  const PlotGeometry g = plot_geometry(picture);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    if (!draw(picture, f, image)) continue;
    for (std::size_t i = 0; i < kPlotPanels; ++i) {
      SCOPED_TRACE(kLabels[i]);
      const PlotFrame& frame = g.panels[i];
      const int top = static_cast<int>(frame.top), left = static_cast<int>(frame.left);
      const int width = static_cast<int>(frame.right - frame.left);
      // A single row of pixels, at least nine tenths of it dark, which text or markers alone would
      // hardly fill.
      EXPECT_GT(dark_pixels(image, {left, top, left + width, top + 1}), width * 9 / 10)
          << "the frame's top edge";
      for (std::size_t j = 0; j < kPlotPanels; ++j) {
        // Each panel's colour is looked for in all four frames, so a point drawn in the wrong
        // panel fails even when its own panel looks right.
        auto in_frame = colour_pixels(image, plot_panel_colour(i), test::frame_box(g.panels[j], 2));
        if (i == j)
          EXPECT_GT(in_frame.size(), 200u);
        else
          EXPECT_TRUE(in_frame.empty()) << "points of " << kLabels[i] << " in " << kLabels[j];
      }
      // The strip of 24 rows above the frame holds the whole title line. The label is in the
      // panel's colour and the figures are dark, so the two are counted separately.
      const Box title{left, top - 26, left + width, top - 2};
      EXPECT_GT(colour_pixels(image, plot_panel_colour(i), title).size(), 40u) << "the label";
      EXPECT_GT(dark_pixels(image, title), 60) << "n and rms";
    }
  }
}

TEST_F(PlotTest, TitlesAreTextInThePdfAndNamedInTheSvg) {
  PlotPicture picture = realistic();
  // More measurements than the 50 points present, so the title has to give both numbers: "n =
  // 1,234,567 (50 drawn)". The other panels, where the two agree, show a plain "n = 50".
  picture.panels[2].count = 1234567;
  // Chosen to need rounding: three significant digits turn 0.4236 into "0.424".
  picture.panels[2].rms = 0.4236;
  std::string pdf, svg, error;
  ASSERT_TRUE(render_plot(picture, PlotFormat::kPdf, pdf, error)) << error;
  ASSERT_TRUE(render_plot(picture, PlotFormat::kSvg, svg, error)) << error;
  const std::string wanted[] = {"Residuals of test.csv", "API 1990",
                                "ISO 5167-2:2003",       "n = 50",
                                "rms 0.550 %",           "n = 1,234,567 (50 drawn)",
                                "rms 0.424 %",           "Pipe Reynolds number",
                                "Residual (%)"};
  // Searches for the labels start here, so that a match earlier in the SVG does not count.
  auto desc = svg.find("<desc>");
  ASSERT_NE(desc, std::string::npos);
  // Without pdftotext only the SVG half of the test is checked; the PDF must still render.
  const bool have_pdftotext = test::have_tool("pdftotext");
  const std::string text = have_pdftotext ? test::pdf_text(pdf, scratch_.path()) : "";
  for (const std::string& w : wanted) {
    SCOPED_TRACE(w);
    // With a start of 0, rfind tests for a prefix. Only the picture's title begins with
    // "Residuals"; the axis title "Residual (%)" does not and is looked for in the description.
    if (w.rfind("Residuals", 0) == 0)
      EXPECT_NE(svg.find("<title>" + w + "</title>"), std::string::npos);
    else
      EXPECT_NE(svg.find(w, desc), std::string::npos);
    // pdftotext may lay out the runs of a line apart; each word is there.
    if (have_pdftotext)
      for (std::size_t from = 0, to; from < w.size(); from = to + 1) {
        // For the last word find returns npos, and min turns that into the end of the text. "n =
        // 50" gives "n", "=" and "50"; then from is 7, past the size of 6, and the loop ends.
        to = std::min(w.find(' ', from), w.size());
        EXPECT_NE(text.find(w.substr(from, to - from)), std::string::npos)
            << "'" << w.substr(from, to - from) << "' in the PDF's text";
      }
  }
}

// The band spans -U..+U at each point's Reynolds number in the ISO panel
// only; the other panels ignore uncertainties.
TEST_F(PlotTest, UncertaintyBandAroundZeroInTheIsoPanel) {
  // Panels 0 and 3 get the same points with the same uncertainty of 0.5, so the flag set by
  // empty_panels is all that can make the band differ. The residual of 0.9 keeps the markers clear
  // of the band.
  PlotPicture picture = empty_panels();
  for (std::size_t s : {0u, 3u})
    for (double re : {2e4, 2e5, 2e6}) picture.panels[s].points.push_back({re, 0.9, 0.5, true});
  const PlotGeometry g = plot_geometry(picture);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    if (!draw(picture, f, image)) continue;
    for (double re : {2e4, 2e5, 2e6}) {
      SCOPED_TRACE(re);
      // 0.35 is inside the uncertainty of 0.5, yet far enough from 0 that the zero line is not in
      // the way.
      for (double r : {0.35, -0.35}) {
        Spot s = spot(g, 3, re, r);
        // Five pixels of one row, of which one in the band's colour is enough, so the test does
        // not depend on how the column is rounded.
        EXPECT_FALSE(
            colour_pixels(image, plot_band_colour(), {s.x - 2, s.y, s.x + 3, s.y + 1}, 0.8).empty())
            << "band at " << r << " %";
        Spot other = spot(g, 0, re, r);
        EXPECT_FALSE(test::is_colour(image.at(other.x, other.y), plot_band_colour(), 0.3))
            << "no band in the API 1990 panel";
      }
      // 0.7 lies between the band's end at 0.5 and the marker at 0.9.
      for (double r : {0.7, -0.7}) {
        Spot s = spot(g, 3, re, r);
        EXPECT_FALSE(test::is_colour(image.at(s.x, s.y), plot_band_colour(), 0.3))
            << "band ends at U, not at " << r;
      }
      // Three times the Reynolds number is 0.48 of a decade to the right. 6e4, for example, lies
      // about half way between the points at 2e4 and 2e5.
      Spot between = spot(g, 3, re * 3, 0.35);
      EXPECT_FALSE(test::is_colour(image.at(between.x, between.y), plot_band_colour(), 0.3))
          << "only where points are";
    }
  }
}

// A point outside its equation's limits is a ring: coloured around, white at
// its centre; one inside is filled.
TEST_F(PlotTest, PointsOutsideTheLimitsAreHollow) {
  for (std::size_t panel = 0; panel < kPlotPanels; ++panel) {
    SCOPED_TRACE(kLabels[panel]);
    PlotPicture picture = empty_panels();
    // One point of each kind in one picture, a decade apart and on opposite sides of zero, so that
    // neither can be mistaken for the other.
    picture.panels[panel].points = {{1e5, 0.5, 0, true}, {1e6, -0.5, 0, false}};
    const PlotGeometry g = plot_geometry(picture);
    const Spot filled = spot(g, panel, 1e5, 0.5), hollow = spot(g, panel, 1e6, -0.5);
    for (const Format& f : kFormats) {
      SCOPED_TRACE(f.name);
      Image image;
      if (!draw(picture, f, image)) continue;
      const PlotColour c = plot_panel_colour(panel);
      EXPECT_TRUE(test::is_colour(image.at(filled.x, filled.y), c, 0.8)) << "filled inside";
      // A centre without colour would also pass if nothing were drawn; the count of ring pixels on
      // the next line rules that out.
      EXPECT_LT(test::cover(image.at(hollow.x, hollow.y), c), 0.2) << "hollow outside";
      EXPECT_GE(colour_pixels(image, c, around(hollow, 6)).size(), 8u) << "its ring";
    }
  }
}

// Three points far above the band that matters and one far below: the axis
// keeps to the rest, and they show as marks on the edges, counted.
TEST_F(PlotTest, PointsBeyondTheAxisAreEdgeMarksWithACount) {
  PlotPicture picture = empty_panels();
  // Refers into the panels vector, so no panel may be added while it is in use. Adding points to
  // it is fine.
  auto& points = picture.panels[1].points;
  for (int i = 0; i < 300; ++i)
    points.push_back({std::pow(10.0, 4 + 3.0 * i / 299), 0.6 * std::sin(i), 0, true});
  for (double re : {2e4, 2e5, 2e6}) points.push_back({re, 40, 0, true});
  points.push_back({5e6, -30, 0, true});
  // Panel 0 gets the 300 ordinary points only, as the case with nothing beyond the axis. It also
  // makes 604 residuals in all, of which the three high ones are 0.497 %, just under the half
  // percent that a central 99 % leaves out at either end.
  for (int i = 0; i < 300; ++i) picture.panels[0].points.push_back(points[i]);
  const PlotGeometry g = plot_geometry(picture);
  // Fatal, because the marks and counts below mean nothing if the axis has stretched to take in 40
  // and -30.
  ASSERT_LT(g.y_hi, 5);
  ASSERT_GT(g.y_lo, -5);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    if (!draw(picture, f, image)) continue;
    const PlotFrame& frame = g.panels[1];
    const PlotColour c = plot_panel_colour(1);
    // Only the column comes from spot; the row is the frame's edge. The box of 11 by 17 pixels
    // reaches to both sides of the edge, so a mark may lie on it or just within or beyond it.
    auto mark_at = [&](double re, double edge) {
      int x = spot(g, 1, re, 0).x, y = static_cast<int>(edge);
      return colour_pixels(image, c, {x - 5, y - 8, x + 6, y + 9}, 0.8).size();
    };
    for (double re : {2e4, 2e5, 2e6}) EXPECT_GE(mark_at(re, frame.top), 10u) << "above at " << re;
    EXPECT_GE(mark_at(5e6, frame.bottom), 10u) << "below";
    // The point at 5e6 is beyond the lower end only, so this shows that a mark goes to the edge on
    // its own side.
    EXPECT_LT(mark_at(5e6, frame.top), 3u) << "nothing above at 5e6";
    // The top right corner inside the frame, starting 8 pixels below the edge and ending 3 short
    // of the right one so that the frame's own lines are not counted as text.
    auto corner = [&](const PlotFrame& fr) {
      return dark_pixels(image, {static_cast<int>(fr.right) - 230, static_cast<int>(fr.top) + 8,
                                 static_cast<int>(fr.right) - 3, static_cast<int>(fr.top) + 27});
    };
    EXPECT_GT(corner(frame), 60) << "the count";
    EXPECT_EQ(corner(g.panels[0]), 0) << "no count where nothing is beyond";
  }
  // The panel holds 300 + 3 + 1 = 304 points, and n is expected to say so although the picture's
  // count was left at 0. The rms is 0 for the same reason: it is shown as given and not computed.
  std::string svg, error;
  ASSERT_TRUE(render_plot(picture, PlotFormat::kSvg, svg, error));
  EXPECT_NE(svg.find("API 1985, n = 304   rms 0 %, 4 beyond the axis"), std::string::npos)
      << "the description counts them";
}

// The residual axis: the central 99 % of the residuals of every panel, never
// less than +-1 %, widened to the uncertainty band.
TEST(PlotGeometryTest, ResidualAxisKeepsToTheBandThatMatters) {
  struct Case {
    std::vector<double> residuals;
    double band;
    // Each end of the axis is held between two bounds. The first case asks for a lower end above
    // -1.5 and at most -1, so the axis may be rounded outwards but not without limit.
    double lo_at_most, lo_above, hi_at_least, hi_below;
    const char* why;
  };
  std::vector<double> wide;
  // Dividing by 999 places the 1000 values from -3 to exactly 3.
  for (int i = 0; i < 1000; ++i) wide.push_back(-3 + 6.0 * i / 999);
  std::vector<double> wild = wide;
  // Two values on each side make 0.2 % of the 1004 at either end, less than the half percent the
  // axis may leave out.
  for (double w : {50.0, 60.0, -40.0, -45.0}) wild.push_back(w);
  const Case cases[] = {
      {{0.01, -0.01, 0.005}, 0, -1, -1.5, 1, 1.5, "small residuals: still +-1 %"},
      {wide, 0, -3, -4, 3, 4, "residuals spread evenly: all of them"},
      {wild, 0, -2.9, -4, 2.9, 4, "four wild points of a thousand: left out"},
      {{0.1, 0.2}, 1.8, -1.8, -2.5, 1.8, 2.5, "the band is wider than the residuals"},
      {{}, 0, -1, -1.5, 1, 1.5, "no residuals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    // Residuals with a band all go to panel 3, the only one that shows it. The rest are dealt out
    // to the four panels in turn, so the axis has to consider them together.
    for (std::size_t i = 0; i < c.residuals.size(); ++i)
      picture.panels[c.band > 0 ? 3 : i % 4].points.push_back({1e5, c.residuals[i], c.band, true});
    const PlotGeometry g = plot_geometry(picture);
    EXPECT_LE(g.y_lo, c.lo_at_most);
    EXPECT_GT(g.y_lo, c.lo_above);
    EXPECT_GE(g.y_hi, c.hi_at_least);
    EXPECT_LT(g.y_hi, c.hi_below);
  }
}

// With groups, each point takes its group's colour, and the legend's second
// row shows each group's colour, "other" only when a point is in none.
TEST_F(PlotTest, GroupsColourThePointsAndAreNamedInTheLegend) {
  struct Case {
    bool with_other;
    const char* why;
  };
  for (const Case& c : {Case{true, "a point beyond the named groups"}, Case{false, "none"}}) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    picture.group_title = "meter";
    picture.groups = {"meter A", "meter B", "meter C"};
    const double re[] = {2e4, 2e5, 2e6, 5e6};
    for (std::uint32_t k = 0; k < 4; ++k) {
      // k = 3 stands for the point that is in no named group; without it the legend must not
      // mention "other".
      if (k == 3 && !c.with_other) continue;
      picture.panels[0].points.push_back({re[k], 0.5, 0, true, k == 3 ? kOtherGroup : k});
    }
    const PlotGeometry g = plot_geometry(picture);
    const auto& L = detail::kPlotLayout;
    // The equations fill the first row of the legend and the groups the second, one row height
    // further down. The box below takes a strip of 19 pixels across the whole picture at that
    // height.
    const int row = static_cast<int>(L.legend_baseline + L.legend_row);
    const Box legend{0, row - 14, 1000, row + 5};
    for (const Format& f : kFormats) {
      SCOPED_TRACE(f.name);
      Image image;
      if (!draw(picture, f, image)) continue;
      for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const PlotColour colour = plot_group_colour(k == 3 ? kOtherGroup : k);
        const bool present = k < 3 || c.with_other;
        // Shows that the point itself has the group's colour, in the 9 by 9 pixels around it; the
        // legend is checked apart from it.
        const auto marker = colour_pixels(image, colour, around(spot(g, 0, re[k], 0.5), 4), 0.8);
        const int in_legend = test::solid_pixels(image, colour, legend);
        if (present) {
          EXPECT_GE(marker.size(), 10u);
          EXPECT_GE(in_legend, 20);
        } else {
          // No pixel at all, not just a few: an entry for a group without points would be wrong.
          EXPECT_EQ(in_legend, 0);
        }
      }
      EXPECT_TRUE(
          colour_pixels(image, plot_panel_colour(0), test::frame_box(g.panels[0], 2)).empty())
          << "the equation's colour gives way to the groups'";
      // The legend names the groups left to right in the order of their names.
      double previous = 0;
      // The mean column of a group's solid pixels stands for the place of its legend entry. Being
      // more than 40 pixels right of the one before proves both the order and that the entries do
      // not overlap.
      for (std::size_t k = 0; k < 3; ++k) {
        double sum = 0;
        int n = 0;
        for (auto [x, y] : colour_pixels(image, plot_group_colour(k), legend, 0.95)) sum += x, ++n;
        // Fatal, since the mean below divides by n.
        ASSERT_GT(n, 0);
        EXPECT_GT(sum / n, previous + 40) << picture.groups[k] << " after the one before";
        previous = sum / n;
      }
    }
  }
}

TEST(PlotColours, GroupsAndPanelsStayApart) {
  // Straight-line distance in red, green and blue: a rough measure, but enough to catch two
  // colours that are nearly the same.
  auto distance = [](PlotColour a, PlotColour b) {
    return std::sqrt(std::pow(a.r - b.r, 2.0) + std::pow(a.g - b.g, 2.0) +
                     std::pow(a.b - b.b, 2.0));
  };
  // The bound is inclusive, so the index one past the last group, kPlotGroups itself, is compared
  // with the others too.
  for (std::size_t a = 0; a <= kPlotGroups; ++a)
    for (std::size_t b = a + 1; b <= kPlotGroups; ++b) {
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
      EXPECT_GT(distance(plot_group_colour(a), plot_group_colour(b)), 60);
    }
  // In grey print the four equations differ by their lightness.
  auto luma = [](PlotColour c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
  for (std::size_t a = 0; a < 4; ++a) {
    for (std::size_t b = a + 1; b < 4; ++b) {
      SCOPED_TRACE(std::string(kLabels[a]) + " and " + kLabels[b]);
      EXPECT_GT(std::fabs(luma(plot_panel_colour(a)) - luma(plot_panel_colour(b))), 35);
    }
    EXPECT_LT(luma(plot_panel_colour(a)), 215) << "on white";
    EXPECT_GT(distance(plot_panel_colour(a), plot_band_colour()), 80) << "apart from the band";
  }
}

// Past kDensePoints a panel shows density: a crowded place darker than a
// sparse one, and the sparse one still seen.
TEST_F(PlotTest, ManyPointsShowTheirDensity) {
  PlotPicture picture = empty_panels();
  unsigned state = 12345;
  // A small generator with a fixed start, so that every run draws the same points. Unsigned
  // arithmetic wraps at 2^32 by definition, and the division brings the result into 0 up to but
  // not including 1.
  auto next = [&] { return (state = state * 1103515245u + 12345u) / 4294967296.0; };
  auto& points = picture.panels[0].points;
  // The crowd is 16,000 points in 0.2 decades by 0.2 %. The 4,000 that follow spread over 0.8
  // decades by 0.6 %, twelve times the area, which makes them 48 times thinner.
  for (int i = 0; i < 16000; ++i)
    points.push_back({std::pow(10.0, 4.9 + 0.2 * next()), 0.4 + 0.2 * next(), 0, true});
  for (int i = 0; i < 4000; ++i)
    points.push_back({std::pow(10.0, 6 + 0.8 * next()), -0.8 + 0.6 * next(), 0, true});
  const PlotGeometry g = plot_geometry(picture);
  // Both spots are the middles of their patches: 10^5 at 0.5 and 10^6.4 at -0.5.
  const Spot crowded = spot(g, 0, std::pow(10.0, 5), 0.5);
  const Spot sparse = spot(g, 0, std::pow(10.0, 6.4), -0.5);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    if (!draw(picture, f, image)) continue;
    // Averages the 21 by 21 pixels around a spot, since single markers and the gaps between them
    // would make any one pixel a matter of chance.
    auto mean_cover = [&](Spot s) {
      double sum = 0;
      int n = 0;
      for (int y = s.y - 10; y <= s.y + 10; ++y)
        for (int x = s.x - 10; x <= s.x + 10; ++x) {
          double a = test::cover(image.at(x, y), plot_panel_colour(0));
          // A negative cover counts as none, so that such pixels do not cancel out the coloured
          // ones.
          sum += std::max(a, 0.0), ++n;
        }
      return sum / n;
    };
    const double dense = mean_cover(crowded), thin = mean_cover(sparse);
    EXPECT_GT(dense, 0.85) << "the crowd is shaded dark";
    EXPECT_GT(thin, 0.05) << "sparse points still show";
    // The gap is required as well as the two limits: shading that came out nearly even would pass
    // those but not this.
    EXPECT_LT(thin, dense - 0.3) << "and lighter than the crowd";
  }
}

// Large sets stay a size that a viewer opens, however many points there are.
TEST(PlotSize, ManyPointsStayUsable) {
  struct Case {
    std::size_t per_panel;
    bool same_spot;
    std::size_t max_bytes;
    const char* why;
  };
  // The limits allow about 187 bytes a marker in the first case, 15 a point in the second and half
  // a byte in the third. The last can only be met if points on the same spot are not written out
  // one by one.
  const Case cases[] = {
      {2000, false, 1'500'000, "8,000 scattered markers"},
      {50000, false, 3'000'000, "200,000 scattered points, shaded"},
      {100000, true, 200'000, "400,000 points on four spots"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    unsigned state = 12345;
    // The generator starts afresh for each case but runs on from panel to panel, so the four
    // panels hold different points.
    auto next = [&] { return (state = state * 1103515245u + 12345u) / 4294967296.0; };
    for (auto& panel : picture.panels)
      for (std::size_t i = 0; i < c.per_panel; ++i)
        panel.points.push_back(c.same_spot ? PlotValue{1e5, 0.5, 0.6, i % 2 == 0}
                                           : PlotValue{std::pow(10.0, 4 + 3 * next()),
                                                       4 * next() - 2, 0.6, i % 3 != 0});
    std::string svg, error;
    ASSERT_TRUE(render_plot(picture, PlotFormat::kSvg, svg, error)) << error;
    EXPECT_LT(svg.size(), c.max_bytes);
  }
}

// Against the Reynolds number the axis is logarithmic: Re = 10^5.5 lies half
// way between 1e4 and 1e7; against beta or D it is linear. Found from the
// markers, not from the geometry.
TEST_F(PlotTest, TheXAxisIsLogarithmicForReAndLinearOtherwise) {
  struct Case {
    PlotAxis axis;
    // Two ends and the value that should lie half way between them on that axis: 0.45 between 0.3
    // and 0.6, 13 between 2 and 24. On a linear axis 10^5.5 would lie only 3 % of the way from 1e4
    // to 1e7.
    double xs[3];
    const char* title;
    const char* why;
  };
  const Case cases[] = {
      {PlotAxis::kReynolds, {1e4, std::pow(10.0, 5.5), 1e7}, "Pipe Reynolds number", "Re"},
      {PlotAxis::kBeta, {0.3, 0.45, 0.6}, "Beta ratio", "beta"},
      {PlotAxis::kDiameter, {2, 13, 24}, "Pipe inside diameter", "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    picture.x_axis = c.axis;
    // The middle point is above zero and the outer two below, so the row alone tells which marker
    // a pixel belongs to, wherever the axis puts it sideways.
    picture.panels[2].points = {{c.xs[0], -0.5}, {c.xs[1], 0.5}, {c.xs[2], -0.5}};
    Image image;
    if (!draw(picture, kFormats[1], image)) continue;
    const PlotGeometry g = plot_geometry(picture);
    auto pixels = colour_pixels(image, plot_panel_colour(2), test::frame_box(g.panels[2], 1), 0.8);
    ASSERT_FALSE(pixels.empty());
    double left = 0, right = 0, middle = 0;
    int nl = 0, nr = 0, nm = 0;
    // Used only to sort pixels into markers, not to say where they should be. Rows count
    // downwards, so a smaller y is a larger residual.
    const int zero = static_cast<int>(g.py(2, 0));
    for (auto [x, y] : pixels) {
      if (y < zero)
        middle += x, ++nm;
      else if (x < (g.panels[2].left + g.panels[2].right) / 2)
        left += x, ++nl;
      else
        right += x, ++nr;
    }
    // Guards the divisions below: all three markers must have been found.
    ASSERT_TRUE(nl && nr && nm);
    left /= nl, right /= nr, middle /= nm;
    EXPECT_GT(right - left, 300) << "the points span most of the width";
    // Compares the markers with each other, so a mistake shared by the drawing and the geometry
    // would still show.
    EXPECT_NEAR(middle, (left + right) / 2, 2);
    double middle_y = 0, left_y = 0;
    int nmy = 0, nly = 0;
    for (auto [x, y] : pixels) {
      if (y < zero) middle_y += y, ++nmy;
      if (y > zero && x < (g.panels[2].left + g.panels[2].right) / 2) left_y += y, ++nly;
    }
    EXPECT_LT(middle_y / nmy, left_y / nly - 60) << "a larger residual lies higher";
    std::string svg, error;
    ASSERT_TRUE(render_plot(picture, PlotFormat::kSvg, svg, error));
    EXPECT_NE(svg.find(std::string("against ") + c.title), std::string::npos);
  }
}

// The zero line crosses each panel where a residual of 0 would lie, found
// from the markers of two points on either side of it or beyond it.
TEST_F(PlotTest, ZeroLineLiesWhereAResidualOfZeroWould) {
  struct Case {
    double left, right;
    const char* why;
  };
  const Case cases[] = {
      {-0.8, 0.8, "zero between the points"},
      {0.4, 0.9, "all residuals positive"},
      {-0.9, -0.4, "all residuals negative"},
      {0, 0.9, "a point on the line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    // The points sit at the two ends of the axis, so that the middle of the frame separates their
    // pixels.
    picture.panels[0].points = {{1e4, c.left}, {1e7, c.right}};
    Image image;
    if (!draw(picture, kFormats[1], image)) continue;
    const PlotGeometry g = plot_geometry(picture);
    const PlotFrame& f = g.panels[0];
    auto pixels = colour_pixels(image, plot_panel_colour(0), test::frame_box(f, 1), 0.8);
    ASSERT_FALSE(pixels.empty());
    double left_y = 0, right_y = 0;
    int left_n = 0, right_n = 0;
    const double mid = (f.left + f.right) / 2;
    // The conditional picks the sum and the counter to add to: pixels left of the middle belong to
    // the first point, the others to the second.
    for (auto [x, y] : pixels) (x < mid ? left_y : right_y) += y, ++(x < mid ? left_n : right_n);
    ASSERT_TRUE(left_n > 0 && right_n > 0);
    left_y /= left_n, right_y /= right_n;
    // The straight line through the two markers, followed to a residual of 0. For -0.8 and 0.8
    // that is half way; for 0.4 and 0.9 the factor is -0.8, a point beyond the left marker.
    const double expected = left_y + (0 - c.left) * (right_y - left_y) / (c.right - c.left);
    const int width = static_cast<int>(f.right - f.left);
    bool found = false;
    // Leaves out the rows next to the frame's top and bottom, whose long dark lines would pass for
    // a zero line. Any other row dark over three quarters of the width counts as one, and it must
    // be within 2 pixels of the expected place.
    for (int y = static_cast<int>(f.top) + 2; y < static_cast<int>(f.bottom) - 1; ++y)
      if (dark_pixels(image, {static_cast<int>(f.left), y, static_cast<int>(f.right), y + 1}) >
          width * 3 / 4)
        found = found || std::fabs(y - expected) < 2;
    EXPECT_TRUE(found) << "no zero line near row " << expected;
  }
}

// The labels of the x axis under the lower panels, over any range, stand
// apart: the ink of the row of labels falls into groups no wider than one
// label, two at least under each panel, none touching the picture's edge.
TEST_F(PlotTest, TickLabelsOfTheXAxisDoNotCrowd) {
  struct Case {
    PlotAxis axis;
    // Powers of ten for the Reynolds axis but plain values for the others: 4 and 7 stand for 1e4
    // to 1e7, while 50 and 1000 are diameters.
    double lo, hi;
    const char* why;
  };
  const Case cases[] = {
      {PlotAxis::kReynolds, 4, 7, "three decades"},
      {PlotAxis::kReynolds, 4, 6, "two decades"},
      {PlotAxis::kReynolds, 4, 5.8, "under two decades"},
      {PlotAxis::kReynolds, 3.5, 4.3, "under a decade"},
      {PlotAxis::kReynolds, 5, 5.15, "a few percent"},
      {PlotAxis::kReynolds, 5, 5.00001, "a few parts in a million"},
      {PlotAxis::kReynolds, 3, 9.3, "six decades"},
      {PlotAxis::kReynolds, 2, 30, "many decades"},
      {PlotAxis::kReynolds, -300, 300, "the double range"},
      {PlotAxis::kBeta, 0.1, 0.75, "beta"},
      {PlotAxis::kDiameter, 50, 1000, "D in millimetres"},
      {PlotAxis::kDiameter, 1.5, 30, "D in inches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    picture.x_axis = c.axis;
    for (int i = 0; i <= 10; ++i) {
      double v = c.lo + (c.hi - c.lo) * i / 10;
      // All points go into panel 2, yet panel 3 is checked as well, so an empty panel must show
      // the same axis.
      picture.panels[2].points.push_back(
          {c.axis == PlotAxis::kReynolds ? std::pow(10.0, v) : v, 0.1 * i});
    }
    Image image;
    if (!draw(picture, kFormats[1], image)) continue;
    const PlotGeometry g = plot_geometry(picture);
    const int y0 = static_cast<int>(g.panels[2].bottom) + 7;
    for (std::size_t panel : {2u, 3u}) {
      SCOPED_TRACE(panel);
      // 40 pixels more on both sides, because a label centred on a tick at the frame's edge
      // reaches out beyond it.
      const int x0 = static_cast<int>(g.panels[panel].left) - 40;
      const int x1 = std::min(1000, static_cast<int>(g.panels[panel].right) + 40);
      std::vector<std::pair<int, int>> groups;
      // Starts as if a wide gap had gone before, so the first column with ink opens a group and
      // back() is not called on an empty list.
      int blank = 1000;
      for (int x = x0; x < x1; ++x) {
        if (dark_pixels(image, {x, y0, x + 1, y0 + 20}) == 0) {
          ++blank;
          continue;
        }
        // Eight empty columns or more separate two labels. A smaller gap, as between two digits,
        // extends the current group.
        if (blank >= 8)
          groups.push_back({x, x});
        else
          groups.back().second = x;
        blank = 0;
      }
      ASSERT_GE(groups.size(), 2u);
      // Ink in column 0 or 999 would mean that a label is cut off by the edge of the picture.
      EXPECT_GT(groups.front().first, 0);
      EXPECT_LT(groups.back().second, 999);
      for (auto [from, to] : groups) EXPECT_LT(to - from, 80) << "labels run together at " << from;
    }
    EXPECT_EQ(dark_pixels(
                  image,
                  {static_cast<int>(g.panels[0].left), static_cast<int>(g.panels[0].bottom) + 7,
                   static_cast<int>(g.panels[1].right), static_cast<int>(g.panels[0].bottom) + 25}),
              0)
        << "the upper panels share the lower ones' labels";
  }
}

TEST_F(PlotTest, TextThatIsNotUtf8IsReplacedNotRefused) {
  PlotPicture picture = realistic();
  // A byte that cannot occur in UTF-8 and a control character; the title and the group name below
  // hold the Latin-1 byte for an accented e.
  picture.panels[1].label = "API\xff 1985\x01";
  picture.title = "Residuals of caf\xe9.csv";
  picture.groups = {"m\xe9ter"};
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    // The result is not needed: draw records a refused picture as a failure itself, and a missing
    // tool is no failure.
    draw(picture, f, image);
  }
  std::string svg, error;
  ASSERT_TRUE(render_plot(picture, PlotFormat::kSvg, svg, error)) << error;
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. One stands in for each bad
  // byte, and the text around it is kept.
  EXPECT_NE(svg.find("<title>Residuals of caf\xEF\xBF\xBD.csv</title>"), std::string::npos);
  EXPECT_NE(svg.find("API\xEF\xBF\xBD 1985\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(svg.find("m\xEF\xBF\xBDter"), std::string::npos);
}

// Inputs that give an empty, zero or infinite range must still give a
// picture, with the points that can be drawn and nothing else.
TEST_F(PlotTest, DegenerateInputsGiveAPicture) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<PlotValue> points;
    bool drawn;
    const char* why;
  };
  // Some ranges are awkward in themselves: 1e308 less -1e308 is beyond the largest double, about
  // 1.8e308, and equal values give a range of 0. A Reynolds number of 0 or less has no logarithm,
  // so such a point cannot be placed.
  const Case cases[] = {
      {{}, false, "no points at all"},
      {{{2e5, 0.4}}, true, "a single point"},
      {{{2e5, 0.4}, {2e5, -0.8}, {2e5, 0.7}}, true, "all points at one Reynolds number"},
      {{{1e4, 0.5}, {1e5, 0.5}, {1e6, 0.5}}, true, "all residuals equal"},
      {{{1e5, 0}, {1e5, 0}}, true, "one point twice, at zero residual"},
      {{{1e5, 0.1}, {1.0000001e5, 0.2}}, true, "a Reynolds range far below a decade"},
      {{{1e-300, 1}, {1e300, -1}}, true, "a Reynolds range of six hundred decades"},
      {{{1e5, 1e308}, {1e6, -1e308}}, true, "residuals at the edge of the double range"},
      {{{1e5, 1e-300}, {1e6, -1e-300}}, true, "residuals at the edge of underflow"},
      {{{1e5, 0.5, inf}, {2e5, 0.5, nan}, {3e5, 0.5, -1}}, true, "uncertainties that are not"},
      {{{nan, 1}, {1e5, nan}, {inf, 1}, {1e5, -inf}, {0, 1}, {-1e5, 1}},
       false,
       "only values that cannot be drawn"},
      {{{nan, 1}, {3e5, 0.7}, {1e5, inf}}, true, "values that cannot be drawn beside one that can"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PlotPicture picture = empty_panels();
    // The ISO panel is the one that draws a band, so infinite, NaN and negative uncertainties have
    // an effect here if anywhere.
    picture.panels[3].points = c.points;
    for (const Format& f : kFormats) {
      SCOPED_TRACE(f.name);
      Image image;
      if (!draw(picture, f, image)) continue;
      if (f.format == PlotFormat::kSvg) {
        // A coordinate that is not finite would be printed as one of these. The whole file is
        // searched, titles included, so the texts of this picture must not contain either.
        for (const char* bad : {"nan", "inf"})
          EXPECT_EQ(bytes_.find(bad), std::string::npos) << bad;
      }
      const PlotGeometry g = plot_geometry(picture);
      // The panel's own colour, or its edge marks, where a point can be drawn.
      const Box panel{static_cast<int>(g.panels[3].left) - 6, static_cast<int>(g.panels[3].top) - 8,
                      static_cast<int>(g.panels[3].right) + 6,
                      static_cast<int>(g.panels[3].bottom) + 8};
      auto markers = colour_pixels(image, plot_panel_colour(3), panel);
      if (c.drawn)
        EXPECT_GT(markers.size(), 8u);
      else
        EXPECT_TRUE(markers.empty());
      const int below = static_cast<int>(g.panels[3].bottom);
      // The axis needs labels even when no point can be drawn and so none gives it a range.
      EXPECT_GT(dark_pixels(image, {0, below + 7, 1000, below + 27}), 20) << "x tick labels";
    }
  }
}

TEST_F(PlotTest, NoPanelsGiveAnEmptyPicture) {
  PlotPicture picture;
  picture.title = "Nothing";
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Image image;
    if (!draw(picture, f, image)) continue;
    EXPECT_GT(dark_pixels(image, {0, 0, 1000, 40}), 50) << "the title";
  }
  picture.title.clear();
  Image bare;
  // Looks at the same strip of 40 rows as above, now without a single dark pixel: this shows that
  // the ink counted there was the title.
  if (draw(picture, kFormats[1], bare)) {
    EXPECT_EQ(dark_pixels(bare, {0, 0, 1000, 40}), 0) << "no title, no ink";
  }
}

class WritePlotTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }
  // Full path of a name inside the scratch directory, so nothing is written elsewhere.
  std::string file(const std::string& name) const { return (scratch_.path() / name).string(); }
  test::ScratchDir scratch_;
};

TEST_F(WritePlotTest, EachFormatIsWrittenAsItsName) {
  struct Case {
    const char* name;
    std::string magic;
  };
  // The first bytes tell the format regardless of the name. The capitals in "plot.PNG" check that
  // the ending is recognised in either case.
  const Case cases[] = {
      {"plot.svg", "<?xml"}, {"plot.PNG", "\x89PNG\r\n\x1a\n"}, {"plot.pdf", "%PDF-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotTarget target;
    std::string error;
    // Must come before write_plot: it fills in the target, with the format found from the file's
    // name, that the next call writes to.
    ASSERT_TRUE(check_plot_target(file(c.name), -1, target, error)) << error;
    ASSERT_TRUE(write_plot(target, realistic(), error)) << error;
    EXPECT_EQ(test::read_file(file(c.name)).substr(0, c.magic.size()), c.magic);
  }
}

TEST_F(WritePlotTest, FailedWritesSayWhyAndLeaveNothingBehind) {
  std::filesystem::create_directory(file("existing"));
  struct Case {
    std::string path;
    const char* reason;
    const char* why;
  };
  // The reasons are the system's own texts for the two errors, and the test compares the whole
  // message with the path in it.
  const Case cases[] = {
      {file("missing/plot.svg"), "No such file or directory", "a directory that is not there"},
      {file("existing"), "Is a directory", "the path names a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string error;
    // The target is put together by hand, without check_plot_target, so that the failure has to
    // come from the writing itself.
    EXPECT_FALSE(write_plot({c.path, PlotFormat::kSvg}, realistic(), error));
    EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason);
  }
  // Only the directory made above may remain, and it must still be empty: a temporary file left in
  // either place would show up here.
  EXPECT_EQ(scratch_.names(), std::vector<std::string>{"existing"});
  EXPECT_TRUE(std::filesystem::is_empty(file("existing")));
}

// cairo and fontconfig keep their font caches until told to let them go.
class ReleaseFonts : public ::testing::Environment {
 public:
  // Runs once after the last test, when nothing draws any more.
  void TearDown() override { release_plot_fonts(); }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the object and deletes it, so it must not be deleted here; the variable exists only to make the
// call.
const auto* const kReleaseFonts = ::testing::AddGlobalTestEnvironment(new ReleaseFonts);

}  // namespace
}  // namespace korvin
