#include "tests/support/pending_settings.h"

#include <cctype>
#include <cstdio>

#include "tests/support/files.h"

namespace fixture {

namespace {

// "ST", eight hex digits, ".t", two hex digits: '#' stands for a hex digit.
const char kPendingPattern[] = "ST########.t##";

bool IsPendingName(const std::string& name) {
  if (name.size() != sizeof kPendingPattern - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool fits =
        kPendingPattern[i] == '#'
            ? std::isxdigit(c) != 0
            : std::tolower(c) == std::tolower(static_cast<unsigned char>(kPendingPattern[i]));
    if (!fits) return false;
  }
  return true;
}

}  // namespace

std::string PendingSettingsName(uint32_t processId, int attempt) {
  char name[32];
  std::snprintf(name, sizeof name, "ST%08X.t%02X", static_cast<unsigned>(processId),
                static_cast<unsigned>(attempt));
  return name;
}

std::vector<std::string> PendingSettingsFiles(const std::string& directory) {
  std::vector<std::string> found;
  for (const std::string& path : FilesIn(directory)) {
    // The unreadable-folder entry does not begin with directory: it is kept.
    bool inside = path.compare(0, directory.size(), directory) == 0;
    if (!inside || IsPendingName(path.substr(directory.size()))) found.push_back(path);
  }
  return found;
}

}  // namespace fixture
