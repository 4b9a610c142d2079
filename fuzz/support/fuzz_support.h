// Shared ground for the fuzz targets: a fresh plug-in and desktop for every input, host
// buffers that the sanitizers watch, inputs cut into parts, and contract checks that stop
// the run with the case described.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "player/song_info.h"
#include "tests/support/stand_ins.h"

namespace fuzz {

// The host's result buffer as we take it to be: kHostResultCapacity bytes, in a heap block
// of exactly that size so that AddressSanitizer reports a write one byte past it. Filled
// with kSentinel before the call, so that an untouched buffer can be told from a written one.
const unsigned char kSentinel = 0xAB;

class HostBuffer {
 public:
  HostBuffer();
  ~HostBuffer();
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;
  char* data() { return bytes_; }
  // Every byte still the sentinel.
  bool Untouched() const;
  // True when a NUL lies within the buffer; text() is then the text before it.
  bool Terminated() const;
  std::string text() const;

 private:
  char* bytes_;
};

// Stops the run as a finding when ok is false: prints the case and what came, then aborts,
// which libFuzzer reports with the input that caused it.
void Require(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The input cut at its NUL bytes: the host hands the plug-in NUL-terminated texts, so one
// input carries several texts. Missing parts are empty; the last part takes the rest.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t partCount);

// A signed 32-bit number from decimal text (wrapping, so any text gives some number).
int32_t ParseNumber(const std::string& text);

// Zeroes PluginState, forgets a player that did not answer, empties the desktop and the scratch
// folder, and points the module path into the scratch folder (as the host's plug-in folder). Call
// first for every input.
void ResetPlugin();
// What the plug-in takes for its directory after Initialize: the scratch folder and
// "plugins\" (a Linux file name may hold the backslash).
std::string ModuleDirectory();
std::string SettingsPath();
// A path inside the scratch folder.
std::string Scratch(const std::string& name);
// Initialize as the host calls it.
void StartPlugin(void* messenger);

std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The shared stand-ins of the players and the messenger object.
using fixture::FakeMessenger;
using fixture::PlayerAnswers;
using fixture::StartPlayer;
using fixture::WindowClassOf;

// Text with its unprintable bytes escaped, cut for a readable report.
std::string Show(const std::string& text);

}  // namespace fuzz
