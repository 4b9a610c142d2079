#include "tests/support/setup_failure.h"

#include <cstdio>
#include <cstdlib>

namespace fixture {

void StopRun(const char* heading, const char* format, va_list args) {
  std::fprintf(stderr, "\n*** %s: ", heading);
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  std::abort();
}

void SetupFailed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  StopRun("test setup failed", format, args);
}

}  // namespace fixture
