#pragma once
// Replaces a file as a whole: the contents go to a new file in its directory,
// which takes the name only once it is completely written, so that a reader
// never sees a half-written file and a failure leaves the old one as it was.
// Where the file system has unnamed files (O_TMPFILE), the new file has no
// name until it is whole, so that even SIGKILL leaves nothing behind;
// elsewhere it is "FILE.<hex>.tmp", removed again on SIGTERM and SIGINT. An
// existing file's permission bits carry over to its replacement.
//   replace_file("out/plot.svg", svg, error) -> true
//   replace_file("/no/such/dir/plot.svg", svg, error)
//     -> false, error "cannot write /no/such/dir/plot.svg: No such file or directory"

#include <string>
#include <string_view>

namespace korvin {

bool replace_file(const std::string& path, std::string_view contents, std::string& error);

namespace detail {

struct ReplaceOptions {
  bool unnamed = true;  // false: go the named way, as where O_TMPFILE is missing
  // Called once, after the first part of the contents is written.
  void (*after_first_write)() = nullptr;
};

bool replace_file(const std::string& path, std::string_view contents, const ReplaceOptions& options,
                  std::string& error);

}  // namespace detail
}  // namespace korvin
