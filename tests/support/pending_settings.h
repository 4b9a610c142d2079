// The temporary files the plug-in writes its settings under before it puts one in the
// settings file's place, beside it: "ST", the process id in eight hex digits, ".t" and the
// attempt in two. Cases build the exact name a given process uses (to expect it in a call,
// or to take it first), and look for any such file that a write left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// How many names one write tries, each when the ones before it are taken.
const int kPendingSettingsAttempts = 16;

// The name, without a folder, that the process processId writes under at attempt (0 to
// kPendingSettingsAttempts - 1).
std::string PendingSettingsName(uint32_t processId, int attempt = 0);

// The files and folders in directory (as FilesIn takes it) named as the temporary file of
// any process and attempt, in any case of letters, as Windows compares names: empty when
// no write left one there.
std::vector<std::string> PendingSettingsFiles(const std::string& directory);

}  // namespace fixture
