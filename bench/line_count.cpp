#include "bench/line_count.h"

#include <cstdio>
#include <cstring>

namespace {

const size_t kReadBufferBytes = 64 * 1024;

}  // namespace

long CountLines(const char* path) {
  static char buffer[kReadBufferBytes];
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  std::setvbuf(file, nullptr, _IONBF, 0);
  long lines = 0;
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    const char* p = buffer;
    const char* end = buffer + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
           nullptr) {
      ++lines;
      ++p;
    }
  }
  std::fclose(file);
  return lines;
}
