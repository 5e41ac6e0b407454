#pragma once
// Where the plot goes, decided before any row is read: the picture's format
// follows the name's extension (any case), and a target that cannot take a
// picture is refused at once rather than after the whole table was written.
//   check_plot_target("out/fit.PNG", in_fd, target, error) -> true, kPng
//   check_plot_target("out/fit.csv", ...) -> false, "cannot draw out/fit.csv: the plot's
//     name must end in .svg, .png or .pdf"
//   check_plot_target("/dev/null", ...) -> false, "cannot draw /dev/null: it is not a regular file"
//   check_plot_target("in.csv", fd of in.csv, ...) -> false, "cannot draw in.csv: it is the input
//   file"

#include <string>
#include <string_view>

namespace korvin {

enum class PlotFormat { kSvg, kPng, kPdf };

// The format named by the extension of path; false for any other.
bool plot_format_of(std::string_view path, PlotFormat& format);

struct PlotTarget {
  std::string path;
  PlotFormat format = PlotFormat::kSvg;
};

// Refuses a path of another extension, one that exists and is not a regular
// file (a directory, FIFO or device), and one that is the file open on
// input_fd (the same device and inode, also through another name); input_fd
// may be -1. A path that does not exist yet is fine.
bool check_plot_target(const std::string& path, int input_fd, PlotTarget& target,
                       std::string& error);

}  // namespace korvin
