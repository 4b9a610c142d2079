// Folder listings and the system clock over the real file system, with the answers Wine
// gives: a file is FILE_ATTRIBUTE_ARCHIVE (with FILE_ATTRIBUTE_READONLY when it may not be
// written), a folder FILE_ATTRIBUTE_DIRECTORY; no match is ERROR_FILE_NOT_FOUND, a missing
// folder ERROR_PATH_NOT_FOUND, the end of a listing ERROR_NO_MORE_FILES.
//
// A Linux file name may hold the backslash: "DIR/a\b" is the file b in the folder "DIR/a\",
// as everywhere in the stand-in. A pattern's name may hold '*' (any run of characters) and
// '?' (one character), compared in any case; a search lists what matched when it began, in
// the order of the names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

struct Search {
  std::vector<WIN32_FIND_DATAA> found;
  size_t next = 0;
};

std::map<HANDLE, std::unique_ptr<Search>>& searches() {
  static std::map<HANDLE, std::unique_ptr<Search>> open;
  return open;
}

// Seconds between 1601-01-01 and 1970-01-01, and FILETIME steps in a second.
const uint64_t kUnixEpochSeconds = 11644473600ull;
const uint64_t kStepsPerSecond = 10000000ull;

FILETIME FileTimeOf(const timespec& at) {
  uint64_t steps = (static_cast<uint64_t>(at.tv_sec) + kUnixEpochSeconds) * kStepsPerSecond +
                   static_cast<uint64_t>(at.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
  if (*name == '\0') return false;
  bool same = *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                     std::tolower(static_cast<unsigned char>(*name));
  return same && Matches(pattern + 1, name + 1);
}

WIN32_FIND_DATAA EntryOf(const std::string& name, const struct stat& info) {
  WIN32_FIND_DATAA entry;
  std::memset(&entry, 0, sizeof entry);
  if (S_ISDIR(info.st_mode))
    entry.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  else
    entry.dwFileAttributes =
        FILE_ATTRIBUTE_ARCHIVE | ((info.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
  entry.ftCreationTime = FileTimeOf(info.st_mtim);
  entry.ftLastAccessTime = FileTimeOf(info.st_atim);
  entry.ftLastWriteTime = FileTimeOf(info.st_mtim);
  uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
  entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  entry.nFileSizeLow = static_cast<DWORD>(size);
  std::strncpy(entry.cFileName, name.c_str(), sizeof entry.cFileName - 1);
  return entry;
}

}  // namespace

namespace sim {

bool AgeFile(const std::string& path, int minutes) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = info.st_mtim;
  times[1].tv_sec -= static_cast<time_t>(minutes) * 60;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

int OpenSearches() { return static_cast<int>(searches().size()); }

void ResetSearches() { searches().clear(); }

}  // namespace sim

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found) {
  std::string text = pattern ? pattern : "";
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "." : text.substr(0, slash + 1);
  std::string inFolder = slash == std::string::npos ? text : text.substr(slash + 1);
  size_t backslash = inFolder.rfind('\\');
  std::string prefix = backslash == std::string::npos ? "" : inFolder.substr(0, backslash + 1);
  std::string wildcard = inFolder.substr(prefix.size());

  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    sim::SetLastErrorCode(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  std::vector<std::string> names;
  bool folderSeen = prefix.empty();
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
    folderSeen = true;
    std::string rest = name.substr(prefix.size());
    if (rest.find('\\') == std::string::npos && Matches(wildcard.c_str(), rest.c_str()))
      names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat info;
    if (stat((folder + name).c_str(), &info) == 0)
      search->found.push_back(EntryOf(name.substr(prefix.size()), info));
  }
  if (search->found.empty()) {
    sim::SetLastErrorCode(folderSeen ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *found = search->found[0];
  search->next = 1;
  HANDLE handle = search.get();
  searches()[handle] = std::move(search);
  return handle;
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA found) {
  auto it = searches().find(handle);
  if (it == searches().end()) {
    sim::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Search& search = *it->second;
  if (search.next >= search.found.size()) {
    sim::SetLastErrorCode(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *found = search.found[search.next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (searches().erase(handle) == 0) {
    sim::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME now) {
  timespec at;
  clock_gettime(CLOCK_REALTIME, &at);
  *now = FileTimeOf(at);
}
