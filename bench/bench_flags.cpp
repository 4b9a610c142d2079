#include "bench/bench_flags.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool TakeValue(const char* arg, const char* name, std::string& value) {
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

}  // namespace

bool ParseBenchFlags(int argc, char** argv, BenchFlags& flags) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::string sizes;
    std::string count;
    if (std::strcmp(arg, "--once") == 0) {
      flags.iterations = 1;
    } else if (TakeValue(arg, "--iterations", count)) {
      flags.iterations = std::strtol(count.c_str(), nullptr, 10);
      if (flags.iterations <= 0) {
        std::fprintf(stderr, "bad --iterations: %s\n", arg);
        return false;
      }
    } else if (std::strcmp(arg, "--peak-rss") == 0) {
      flags.peakRss = true;
    } else if (TakeValue(arg, "--playlist-dir", flags.playlistDir) ||
               TakeValue(arg, "--make-playlists", flags.makePlaylists)) {
    } else if (TakeValue(arg, "--sizes", sizes)) {
      for (char* p = &sizes[0]; *p != '\0';) {
        char* end = nullptr;
        unsigned long size = std::strtoul(p, &end, 10);
        if (end == p || size == 0) {
          std::fprintf(stderr, "bad --sizes list: %s\n", arg);
          return false;
        }
        flags.sizes.push_back(size);
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      std::fprintf(stderr, "unknown flag: %s\n", arg);
      return false;
    }
  }
  return true;
}

void PrintPeakRss() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == 0)
    std::fprintf(stderr, "peak_rss_kib %ld\n", static_cast<long>(usage.ru_maxrss));
}
