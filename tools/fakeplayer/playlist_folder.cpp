/*
 * Works out the folder for the player's playlist files from paths.ini and creates it.
 * WritePathsIni must run before FindPlaylistFolder for the options to count, since the ini file is
 * all they share. The value read back has its {N} parts replaced first, then its %NAME% parts, and
 * only then is it tested for being a full path. MakeFolder works on the finished path.
 */
#include "fakeplayer/playlist_folder.h"

#include <windows.h>

// SHGetFolderPathA and the CSIDL numbers, without the shell's COM interfaces of shlobj.h.
#include <shfolder.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

const DWORD kFolderAsItIsNow = 0;  // SHGFP_TYPE_CURRENT: the folder's path as it is now

const char kSection[] = "Winamp";

std::string ReadValue(const std::string& iniPath, const char* key) {
  char value[MAX_PATH * 4] = {};
  // The empty default makes a missing key, a missing file and an empty value look the same to the
  // caller.
  GetPrivateProfileStringA(kSection, key, "", value, sizeof value, iniPath.c_str());
  return value;
}

// Each "{digits}" as the shell folder of that CSIDL number. False when one names none.
bool ResolveShellFolders(std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('{', at);
    size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
    bool number = close != std::string::npos && close > open + 1;
    for (size_t i = open + 1; number && i < close; ++i)
      number = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // Only the "{" is copied and passed, so a later one still gets its turn: in "a{b{5}" the first
    // try sees "b{5", and the second finds {5}.
    if (!number) {
      size_t next = open == std::string::npos ? text.size() : open + 1;
      out += text.substr(at, next - at);
      at = next;
      continue;
    }
    out += text.substr(at, open - at);
    char folder[MAX_PATH] = {};
    int csidl = std::atoi(text.substr(open + 1, close - open - 1).c_str());
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, kFolderAsItIsNow, folder))) return false;
    out += folder;
    at = close + 1;
  }
  text = out;
  return true;
}

std::string ExpandNames(const std::string& text) {
  DWORD size = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::string out(size, '\0');
  DWORD wrote = ExpandEnvironmentStringsA(text.c_str(), &out[0], size);
  if (wrote == 0 || wrote > size) return text;
  // The count includes the terminating null, which the string must not keep.
  out.resize(wrote - 1);
  return out;
}

bool IsFullPath(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

}  // namespace

std::string WritePathsIni(const std::string& directory, const PlayerOptions& options) {
  std::string path = directory + "\\paths.ini";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::string();
  bool ok = std::fprintf(file, "[%s]\r\n", kSection) >= 0;
  if (!options.inidir.empty())
    ok = ok && std::fprintf(file, "inidir=%s\r\n", options.inidir.c_str()) >= 0;
  // An m3udir given as empty is still written; FindPlaylistFolder then falls back to inidir.
  if (options.m3udirGiven)
    ok = ok && std::fprintf(file, "m3udir=%s\r\n", options.m3udir.c_str()) >= 0;
  // Buffered text may reach the disk only at fclose, so its result counts too.
  if (std::fclose(file) != 0 || !ok) return std::string();
  return path;
}

std::string FindPlaylistFolder(const std::string& directory) {
  std::string ini = directory + "\\paths.ini";
  std::string value = ReadValue(ini, "m3udir");
  if (value.empty()) value = ReadValue(ini, "inidir");
  if (value.empty()) return directory;
  if (!ResolveShellFolders(value)) return std::string();
  value = ExpandNames(value);
  // Tested after expansion, because "%NAME%\x" shows its drive letter only then. The loop below
  // stops at three characters to keep the backslash of "C:\".
  if (!IsFullPath(value)) value = directory + "\\" + value;
  while (value.size() > 3 && value.back() == '\\') value.pop_back();
  return value;
}

bool MakeFolder(const std::string& folder) {
  // Starting at 3 skips the root's backslash in "C:\a\b", so "C:\a" is made first. Failures are
  // ignored, as a folder may already exist; the attributes decide at the end.
  for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
    CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
