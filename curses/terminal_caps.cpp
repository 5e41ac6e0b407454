#include "curses/terminal_caps.h"

#include <unistd.h>

#include <cerrno>

// Last: curses.h and term.h define macros over common names (term.h one for
// every capability name).
#include <curses.h>
#include <term.h>

namespace korvin {

namespace {

// tputs writes through a function of one character; this one collects them.
std::string* g_tputs_sink = nullptr;
int collect_char(int c) {
  g_tputs_sink->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool valid_cap(const char* cap) { return cap != nullptr && cap != reinterpret_cast<char*>(-1); }

std::string expand(const char* cap) {
  std::string out;
  if (!valid_cap(cap)) return out;
  g_tputs_sink = &out;
  tputs(cap, 1, collect_char);
  g_tputs_sink = nullptr;
  return out;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string unknown_terminal_message(const char* term) {
  return std::string("korvin: unknown terminal type \"") + term + "\"";
}

std::optional<std::string> check_terminal_type(const char* term, int fd) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK) {
    return unknown_terminal_message(term);
  }
  const bool addressable = valid_cap(tigetstr("cup"));
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("korvin: the terminal type \"") + term + "\" cannot place the cursor";
  }
  return std::nullopt;
}

}  // namespace korvin
