#include "support/fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/player_facts.h"
#include "player/player_messages.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"

namespace fuzz {

namespace {

std::string scratchFolder;

void RemoveScratch() {
  if (scratchFolder.empty()) return;
  std::string command = "rm -rf '" + scratchFolder + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", scratchFolder.c_str());
}

const std::string& ScratchFolder() {
  if (scratchFolder.empty()) {
    char pattern[] = "/tmp/songticker-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    scratchFolder = pattern;
    std::atexit(RemoveScratch);
  }
  return scratchFolder;
}

// Removes everything in the scratch folder, the folder itself stays.
void EmptyScratch() {
  const std::string& folder = ScratchFolder();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  bool nested = false;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::string path = folder + "/" + entry->d_name;
    if (unlink(path.c_str()) != 0) nested = true;  // a folder a target made
  }
  closedir(dir);
  if (nested) {
    std::string command = "rm -rf '" + folder + "'/*";
    if (std::system(command.c_str()) != 0)
      std::fprintf(stderr, "could not empty %s\n", folder.c_str());
  }
}

}  // namespace

HostBuffer::HostBuffer() : bytes_(static_cast<char*>(std::malloc(kHostResultCapacity))) {
  if (bytes_ == nullptr) std::abort();
  std::memset(bytes_, kSentinel, kHostResultCapacity);
}

HostBuffer::~HostBuffer() { std::free(bytes_); }

bool HostBuffer::Untouched() const {
  for (int i = 0; i < kHostResultCapacity; ++i)
    if (static_cast<unsigned char>(bytes_[i]) != kSentinel) return false;
  return true;
}

bool HostBuffer::Terminated() const {
  return std::memchr(bytes_, '\0', kHostResultCapacity) != nullptr;
}

std::string HostBuffer::text() const {
  const void* end = std::memchr(bytes_, '\0', kHostResultCapacity);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - bytes_) : 0;
  return std::string(bytes_, length);
}

void Require(bool ok, const char* format, ...) {
  if (ok) return;
  std::fprintf(stderr, "\n*** contract broken: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::abort();
}

std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t partCount) {
  std::vector<std::string> parts(partCount);
  const char* text = reinterpret_cast<const char*>(data);
  size_t at = 0;
  for (size_t i = 0; i < partCount && at <= size; ++i) {
    if (i + 1 == partCount) {
      parts[i].assign(text + at, size - at);
      break;
    }
    const void* end = std::memchr(text + at, '\0', size - at);
    size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - (text + at)) : size - at;
    parts[i].assign(text + at, length);
    at += length + 1;
  }
  return parts;
}

int32_t ParseNumber(const std::string& text) {
  uint32_t value = 0;
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

void ResetPlugin() {
  std::memset(&PluginState, 0, sizeof PluginState);
  // The memory of a player that did not answer outlives the windows; a new window may
  // take the old one's address.
  ForgetSilentPlayer();
  sim::Reset();
  EmptyScratch();
  sim::SetModulePath(ModuleDirectory() + "SongTicker.dll");
}

std::string ModuleDirectory() { return ScratchFolder() + "/plugins\\"; }
std::string SettingsPath() { return ModuleDirectory() + "SongTicker.dat"; }
std::string Scratch(const std::string& name) { return ScratchFolder() + "/" + name; }

void StartPlugin(void* messenger) {
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  Initialize(0, 0, messenger);
}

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
  Require(file != nullptr, "cannot create %s", path.c_str());
  Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "cannot write %s",
          path.c_str());
  Require(std::fclose(file) == 0, "cannot close %s", path.c_str());
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Show(const std::string& text) {
  std::string out;
  size_t shown = text.size() < 200 ? text.size() : 200;
  for (size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return "\"" + out + "\"";
}

}  // namespace fuzz
