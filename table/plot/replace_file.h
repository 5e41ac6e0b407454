#pragma once
// Replaces a file as a whole: the contents go to a new file beside it, which
// is renamed over it only once it is completely written, so that a reader
// never sees a half-written file and a failure leaves the old one as it was.
//   replace_file("out/plot.svg", svg, error) -> true
//   replace_file("/no/such/dir/plot.svg", svg, error)
//     -> false, error "cannot write /no/such/dir/plot.svg: No such file or directory"

#include <string>

bool replace_file(const std::string& path, const std::string& contents, std::string& error);
