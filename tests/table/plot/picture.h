#pragma once
// Reading back what the plot drew: a picture in any of its formats rendered
// to pixels as a viewer would (SVG by librsvg's rsvg-convert, PDF by
// poppler's pdftoppm at 72 dpi, so one pixel is one point), and questions
// about those pixels.

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table/plot/plot.h"

namespace korvin::test {

namespace fs = std::filesystem;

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
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  fs::path path_;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool have_tool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

struct Pixel {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Box {
  int x0, y0, x1, y1;
};

namespace detail {

struct Stream {
  const std::string* bytes;
  std::size_t at = 0;
};

inline cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* s = static_cast<Stream*>(closure);
  if (s->bytes->size() - s->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, s->bytes->data() + s->at, length);
  s->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace detail

// A PNG decoded by cairo, transparent parts read as white; empty if it could
// not be read.
inline Image decode_png(const std::string& png) {
  Image image;
  detail::Stream stream{&png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(detail::read_bytes, &stream);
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
        auto channel = [&](int shift) { return static_cast<int>((v >> shift) & 0xFF) + 255 - a; };
        image.pixels.push_back({channel(16), channel(8), channel(0)});
      }
  }
  cairo_surface_destroy(s);
  return image;
}

// The picture's bytes in format, rendered to pixels in dir; empty if the
// renderer refused them.
inline Image rasterise(const std::string& bytes, PlotFormat format, const fs::path& dir) {
  if (format == PlotFormat::kPng) return decode_png(bytes);
  const fs::path in = dir / (format == PlotFormat::kSvg ? "picture.svg" : "picture.pdf");
  const fs::path out = dir / "rendered.png";
  write_file(in, bytes);
  std::string command = format == PlotFormat::kSvg
                            ? "rsvg-convert '" + in.string() + "' -o '" + out.string() + "'"
                            : "pdftoppm -png -r 72 -singlefile '" + in.string() + "' '" +
                                  (dir / "rendered").string() + "'";
  if (std::system((command + " 2>&1").c_str()) != 0) return {};
  return decode_png(read_file(out));
}

// The words of a PDF as pdftotext finds them: the text stays text.
inline std::string pdf_text(const std::string& pdf, const fs::path& dir) {
  write_file(dir / "text.pdf", pdf);
  std::string command =
      "pdftotext '" + (dir / "text.pdf").string() + "' '" + (dir / "text.txt").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return read_file(dir / "text.txt");
}

// How much of colour c lies over the white page at p: 1 for c itself, 0 for
// white, and a value off the line from white to c means another colour
// (returned as -1).
inline double cover(Pixel p, PlotColour c) {
  const int want[3] = {c.r, c.g, c.b}, got[3] = {p.r, p.g, p.b};
  double num = 0, den = 0;
  for (int k = 0; k < 3; ++k) {
    num += (255.0 - got[k]) * (255.0 - want[k]);
    den += (255.0 - want[k]) * (255.0 - want[k]);
  }
  double a = num / den;
  for (int k = 0; k < 3; ++k)
    if (std::fabs(255.0 - a * (255.0 - want[k]) - got[k]) > 12) return -1;
  return a;
}

// A pixel of colour c drawn at least this opaque.
inline bool is_colour(Pixel p, PlotColour c, double least = 0.5) {
  double a = cover(p, c);
  return a >= least && a <= 1.06;
}

inline std::vector<std::pair<int, int>> colour_pixels(const Image& image, PlotColour c, Box box,
                                                      double least = 0.5) {
  std::vector<std::pair<int, int>> found;
  for (int y = std::max(0, box.y0); y < std::min(image.height, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(image.width, box.x1); ++x)
      if (is_colour(image.at(x, y), c, least)) found.push_back({x, y});
  return found;
}

// Pixels of colour c whose eight neighbours are of it too: the inside of a
// mark, which the anti-aliased edges of text never have.
inline int solid_pixels(const Image& image, PlotColour c, Box box) {
  int n = 0;
  for (int y = std::max(1, box.y0); y < std::min(image.height - 1, box.y1); ++y)
    for (int x = std::max(1, box.x0); x < std::min(image.width - 1, box.x1); ++x) {
      bool solid = true;
      for (int dy = -1; dy <= 1 && solid; ++dy)
        for (int dx = -1; dx <= 1 && solid; ++dx)
          solid = is_colour(image.at(x + dx, y + dy), c, 0.85);
      n += solid;
    }
  return n;
}

// Ink of text and frames: dark and grey.
inline bool dark(Pixel p) {
  int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
  return hi < 110 && hi - lo < 40;
}

inline int dark_pixels(const Image& image, Box box) {
  int n = 0;
  for (int y = std::max(0, box.y0); y < std::min(image.height, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(image.width, box.x1); ++x)
      n += dark(image.at(x, y));
  return n;
}

inline bool white(Pixel p) { return p.r > 245 && p.g > 245 && p.b > 245; }

inline Box frame_box(const PlotFrame& f, int inset = 0) {
  return {static_cast<int>(f.left) + inset, static_cast<int>(f.top) + inset,
          static_cast<int>(f.right) + 1 - inset, static_cast<int>(f.bottom) + 1 - inset};
}

}  // namespace korvin::test
