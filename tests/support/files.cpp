#include "tests/support/files.h"

#include <sys/stat.h>

#include <cstdio>

#include "tests/support/setup_failure.h"

namespace fixture {

std::string ReadFileBytes(const std::string& path, bool* exists) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (exists) *exists = file != nullptr;
  if (file == nullptr) return bytes;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) SetupFailed("cannot create %s", path.c_str());
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    SetupFailed("cannot write %s", path.c_str());
  if (std::fclose(file) != 0) SetupFailed("cannot close %s", path.c_str());
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace fixture
