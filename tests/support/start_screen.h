#pragma once
// The main screen as korvin shows it right after start-up, row by row.

#include <string>
#include <vector>

namespace korvin {

// Rows 1 to 25 as UTF-8, trailing blanks removed.
extern const std::vector<std::string> kStartScreen;

}  // namespace korvin
