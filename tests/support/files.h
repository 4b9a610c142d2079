// Files of a test case, byte for byte. A file that cannot be written is a setup failure.
#pragma once

#include <string>

namespace fixture {

// The whole file; empty when it cannot be opened, and then *exists (when given) is false.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
// Creates or replaces the file with exactly these bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace fixture
