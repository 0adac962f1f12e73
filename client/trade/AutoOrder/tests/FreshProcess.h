// The theme's table, its cache and the icon font are process-wide and set
// once: cases about their state at start run their body in a child process
// started afresh (the program re-run for that case alone), which reports
// each failed check on stderr and exits with the number of failures.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace aotest {

inline void ExpectInFreshProcess(const std::function<int()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(body()), ::testing::ExitedWithCode(0), "");
}

// A check inside such a body: counts and reports a failure.
#define AO_CHECK(failures, condition)                                            \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++(failures);                                                              \
    }                                                                            \
  } while (0)

}  // namespace aotest
