#pragma once
// An invariant of a fuzz target. A broken one prints what broke and aborts, so
// libFuzzer keeps the input as a crash reproducer. It holds in every build
// type (it is not assert).

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                  \
  do {                                                              \
    if (!(condition)) {                                             \
      std::fprintf(stderr, "invariant broken: %s\n  ", #condition); \
      std::fprintf(stderr, __VA_ARGS__);                            \
      std::fputc('\n', stderr);                                     \
      std::abort();                                                 \
    }                                                               \
  } while (false)
