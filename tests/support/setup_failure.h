// What the test support does when it cannot set a case up (a scratch file not written, the
// scratch folder not made): the machine, not the plug-in, is at fault, so it says what failed
// and stops the process, which the test runner and libFuzzer both report.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fixture {

[[noreturn]] inline void SetupFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void SetupFailed(const char* format, ...) {
  std::fprintf(stderr, "\n*** test setup failed: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace fixture
