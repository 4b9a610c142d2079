// Stopping a run on purpose: the test support when it cannot set a case up (a scratch file
// not written, the scratch folder not made: the machine, not the plug-in, is at fault), and
// the fuzz targets' contract checks. Either way the process says what happened and aborts,
// which the test runner and libFuzzer both report.
#pragma once

#include <cstdarg>

namespace fixture {

// Prints "*** heading: " and the formatted text on standard error, then aborts.
[[noreturn]] void StopRun(const char* heading, const char* format, va_list args);

// StopRun with the heading "test setup failed".
[[noreturn]] void SetupFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fixture
