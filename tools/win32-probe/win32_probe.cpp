// win32-probe: prints what the platform answers to the calls the plug-in makes to find a
// Winamp 5.x playlist folder, so that the stand-in Win32 of the native build can give the
// same answers. The end-to-end suite runs it under Wine and checks each line.
//
//   win32-probe DIR     DIR: an existing folder for the probe's ini files (Windows path)
//
// Lines (texts in double quotes; '"' and a byte below 0x20 or above 0x7E as \xHH):
//   profile CASE ret=N text="..." touched=K
//       GetPrivateProfileStringA into a buffer filled with 0xAB: its answer, the text up to
//       the first NUL within the size it was given (all of those bytes when there is no
//       NUL), and how many bytes of the whole buffer differ from 0xAB afterwards
//   expand CASE ret=N text="..." touched=K
//       ExpandEnvironmentStringsA the same way
//   folder CASE hr=0xHHHHHHHH text="..." touched=K exists=yes|no
//       SHGetFolderPathA(NULL, CSIDL, NULL, SHGFP_TYPE_CURRENT, buffer of MAX_PATH)
//   same appdata-folder-and-env yes|no
//       whether SHGetFolderPathA(CSIDL_APPDATA) and "%APPDATA%" expanded agree
//   delivery HOW flags=0xHHHHHHHH
//       InSendMessageEx(NULL) inside a window procedure for a message that another thread
//       delivered with SendMessageA, SendMessageTimeoutA, SendNotifyMessageA or
//       PostMessageA (ISMEX_REPLIED masked off)
//   file CASE ret=N [error=N] [written=N]
//       the file calls of the settings write, in DIR\files: CreateFileA with CREATE_NEW
//       (ret=valid or ret=invalid), WriteFile, FlushFileBuffers, CloseHandle, MoveFileExA
//       with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH and DeleteFileA, each
//       failure with its GetLastError
//   module CASE ret=length|size|N terminated=yes|no
//       GetModuleFileNameA(NULL) into a buffer of 0xAB of the path's length + 1, its length
//       and fewer: whether it answers the length or the size given, and whether the text
//       is terminated within the size
// Exit status 0 when every call could be made, 1 (with a message) otherwise.
#include <windows.h>

// SHGetFolderPathA and the CSIDL numbers, without the shell's COM interfaces of shlobj.h.
#include <shfolder.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const DWORD kFolderAsItIsNow = 0;  // SHGFP_TYPE_CURRENT: the folder's path as it is now

const unsigned char kSentinel = 0xAB;

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p > 0x7E || *p == '"') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", *p);
      out += escape;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

// The buffer's bytes that are no longer the sentinel.
int Touched(const char* buffer, size_t size) {
  int count = 0;
  for (size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(buffer[i]) != kSentinel) ++count;
  return count;
}

// One buffer for every call: room for the largest case and a sentinel-filled tail that
// no call is given, so that a terminator written past the size shows in "touched".
char buffer[512];

void Fill() { std::memset(buffer, kSentinel, sizeof buffer); }

// The text up to the first NUL within the first size bytes of the buffer, or those bytes
// when none of them is a NUL.
std::string BufferText(size_t size) {
  char copy[sizeof buffer + 1];
  std::memcpy(copy, buffer, size);
  copy[size] = '\0';
  return Quoted(copy);
}

bool WriteFileBytes(const std::string& path, const char* bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fputs(bytes, file) >= 0;
  return std::fclose(file) == 0 && ok;
}

// The ini files of the cases: name and bytes.
struct IniFile {
  const char* name;
  const char* bytes;
};
const IniFile kIniFiles[] = {
    {"paths.ini", "[Winamp]\r\ninidir={26}\\Winamp\r\nm3udir=\r\n"},
    {"spaced.ini", "  [ Winamp ]  \r\n  m3udir  =   C:\\Lists   \r\n"},
    {"quoted.ini", "[Winamp]\r\nm3udir=\"C:\\Quoted Lists\"\r\ninidir='single'\r\n"},
    {"lf.ini", "[Other]\nm3udir=wrong\n[winamp]\nInIdIr=lf only\n;m3udir=commented\n"},
    {"twice.ini", "[Winamp]\r\ninidir=first\r\ninidir=second\r\n[Winamp]\r\nm3udir=later\r\n"},
    {"bom.ini", "\xEF\xBB\xBF[Winamp]\r\ninidir=after a byte order mark\r\n"},
    {"nosection.ini", "inidir=outside any section\r\n[Winamp]\r\n"},
    {"long.ini", "[Winamp]\r\ninidir=0123456789\r\n"},
    {"odd.ini", "[Winamp]\r\nm3udir=C:\\Lists ; a note\r\nno equals sign\r\ninidir\r\n"},
};

// A GetPrivateProfileStringA case: the file (empty: a name that does not exist; "(bare)":
// the file name alone, without a folder), section, key, default (null: NULL) and size.
struct ProfileCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* fallback;
  DWORD size;
};
const ProfileCase kProfileCases[] = {
    {"missing-file", "", "Winamp", "inidir", "", 260},
    {"missing-file-default", "", "Winamp", "inidir", "dflt", 260},
    {"missing-file-null-default", "", "Winamp", "inidir", nullptr, 260},
    {"missing-section", "paths.ini", "Nowhere", "inidir", "dflt", 260},
    {"missing-key", "paths.ini", "Winamp", "nokey", "dflt", 260},
    {"found", "paths.ini", "Winamp", "inidir", "dflt", 260},
    {"empty-value", "paths.ini", "Winamp", "m3udir", "dflt", 260},
    {"default-trailing-blanks", "paths.ini", "Winamp", "nokey", "dflt  ", 260},
    {"case-blind", "lf.ini", "WINAMP", "INIDIR", "dflt", 260},
    {"lf-lines-commented-key", "lf.ini", "Winamp", "m3udir", "dflt", 260},
    {"blanks-around", "spaced.ini", "Winamp", "m3udir", "dflt", 260},
    {"double-quotes", "quoted.ini", "Winamp", "m3udir", "dflt", 260},
    {"single-quotes", "quoted.ini", "Winamp", "inidir", "dflt", 260},
    {"key-twice", "twice.ini", "Winamp", "inidir", "dflt", 260},
    {"section-twice", "twice.ini", "Winamp", "m3udir", "dflt", 260},
    {"byte-order-mark", "bom.ini", "Winamp", "inidir", "dflt", 260},
    {"key-before-sections", "nosection.ini", "Winamp", "inidir", "dflt", 260},
    {"semicolon-in-value", "odd.ini", "Winamp", "m3udir", "dflt", 260},
    {"key-without-equals", "odd.ini", "Winamp", "inidir", "dflt", 260},
    {"size-fits", "long.ini", "Winamp", "inidir", "dflt", 11},
    {"size-one-short", "long.ini", "Winamp", "inidir", "dflt", 10},
    {"size-two", "long.ini", "Winamp", "inidir", "dflt", 2},
    {"size-one", "long.ini", "Winamp", "inidir", "dflt", 1},
    {"size-zero", "long.ini", "Winamp", "inidir", "dflt", 0},
    {"default-cut", "long.ini", "Winamp", "nokey", "abcdef", 4},
    {"bare-file-name", "(bare)", "Winamp", "inidir", "dflt", 260},
};

void ProbeProfiles(const std::string& directory) {
  for (const IniFile& file : kIniFiles) {
    if (!WriteFileBytes(directory + "\\" + file.name, file.bytes))
      std::printf("error cannot write %s\n", file.name);
  }
  for (const ProfileCase& row : kProfileCases) {
    std::string path;
    if (std::strcmp(row.file, "(bare)") == 0)
      path = "paths.ini";
    else if (row.file[0] == '\0')
      path = directory + "\\no such file.ini";
    else
      path = directory + "\\" + row.file;
    Fill();
    DWORD got = GetPrivateProfileStringA(row.section, row.key, row.fallback, buffer, row.size,
                                         path.c_str());
    std::printf("profile %s ret=%lu text=%s touched=%d\n", row.name,
                static_cast<unsigned long>(got), BufferText(row.size).c_str(),
                Touched(buffer, sizeof buffer));
  }
}

// An ExpandEnvironmentStringsA case: the source text and the buffer size (0: a null
// buffer).
struct ExpandCase {
  const char* name;
  const char* source;
  DWORD size;
};
const ExpandCase kExpandCases[] = {
    {"plain", "C:\\Winamp", 260},
    {"known", "%SONGTICKER_PROBE%Winamp", 260},
    {"case-blind-name", "%songticker_probe%", 260},
    {"unknown-name", "%SONGTICKER_NO_SUCH%\\x", 260},
    {"lone-percent", "100% sure", 260},
    {"double-percent", "a%%b", 260},
    {"unclosed", "%SONGTICKER_PROBE", 260},
    {"braces", "{26}\\Winamp", 260},
    {"two-names", "%SONGTICKER_PROBE%%SONGTICKER_PROBE%", 260},
    {"empty", "", 260},
    {"null-buffer", "%SONGTICKER_PROBE%Winamp", 0},
    {"size-fits", "%SONGTICKER_PROBE%", 11},
    {"size-one-short", "%SONGTICKER_PROBE%", 10},
    {"size-two", "%SONGTICKER_PROBE%", 2},
    {"size-one", "%SONGTICKER_PROBE%", 1},
};

void ProbeExpansions() {
  SetEnvironmentVariableA("SONGTICKER_PROBE", "C:\\Probes\\");  // 10 characters
  for (const ExpandCase& row : kExpandCases) {
    Fill();
    DWORD got = ExpandEnvironmentStringsA(row.source, row.size ? buffer : nullptr, row.size);
    std::printf("expand %s ret=%lu text=%s touched=%d\n", row.name, static_cast<unsigned long>(got),
                BufferText(row.size).c_str(), Touched(buffer, sizeof buffer));
  }
}

struct FolderCase {
  const char* name;
  int csidl;
};
const FolderCase kFolderCases[] = {
    {"appdata-26", CSIDL_APPDATA},
    {"appdata-create", CSIDL_APPDATA | CSIDL_FLAG_CREATE},
    {"local-appdata-28", CSIDL_LOCAL_APPDATA},
    {"personal-5", CSIDL_PERSONAL},
    {"common-appdata-35", CSIDL_COMMON_APPDATA},
    {"windows-36", CSIDL_WINDOWS},
    {"program-files-38", CSIDL_PROGRAM_FILES},
    {"unknown-200", 200},
};

void ProbeFolders() {
  for (const FolderCase& row : kFolderCases) {
    Fill();
    HRESULT result = SHGetFolderPathA(nullptr, row.csidl, nullptr, kFolderAsItIsNow, buffer);
    bool exists = SUCCEEDED(result) && GetFileAttributesA(buffer) != INVALID_FILE_ATTRIBUTES;
    std::printf("folder %s hr=0x%08lX text=%s touched=%d exists=%s\n", row.name,
                static_cast<unsigned long>(result), BufferText(MAX_PATH).c_str(),
                Touched(buffer, sizeof buffer), exists ? "yes" : "no");
  }
  char folder[MAX_PATH] = {};
  char expanded[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, kFolderAsItIsNow, folder);
  ExpandEnvironmentStringsA("%APPDATA%", expanded, sizeof expanded);
  std::printf("same appdata-folder-and-env %s\n",
              folder[0] != '\0' && lstrcmpiA(folder, expanded) == 0 ? "yes" : "no");
}

// How each message reached the window procedure, in the order the other thread sent them.
const UINT kProbeMessage = WM_APP + 1;
const char* const kDeliveryNames[] = {"send", "send-timeout", "send-notify", "post"};
DWORD deliveries[4];
int deliveriesSeen = 0;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbeMessage && wParam < 4) {
    deliveries[wParam] = InSendMessageEx(nullptr) & ~static_cast<DWORD>(ISMEX_REPLIED);
    if (++deliveriesSeen == 4) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD WINAPI Deliver(void* parameter) {
  HWND window = static_cast<HWND>(parameter);
  DWORD_PTR answer = 0;
  SendMessageA(window, kProbeMessage, 0, 0);
  SendMessageTimeoutA(window, kProbeMessage, 1, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  SendNotifyMessageA(window, kProbeMessage, 2, 0);
  PostMessageA(window, kProbeMessage, 3, 0);
  return 0;
}

bool ProbeDeliveries() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "SongTickerProbe";
  if (!RegisterClassA(&windowClass)) return false;
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, 0, Deliver, window, 0, nullptr);
  if (thread == nullptr) return false;
  // Quits once the four have come, or after a while so that a lost one cannot hang it.
  SetTimer(window, 1, 10000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageA(&message);
  }
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  DestroyWindow(window);
  for (int i = 0; i < 4; ++i)
    std::printf("delivery %s flags=0x%08lX\n", kDeliveryNames[i],
                i < deliveriesSeen ? static_cast<unsigned long>(deliveries[i]) : 0xFFFFFFFFul);
  return deliveriesSeen == 4;
}

// A file call's line: its answer and, when it failed, the error it left.
void PrintFileCall(const char* name, BOOL ok, const char* more = "") {
  if (ok)
    std::printf("file %s ret=1%s\n", name, more);
  else
    std::printf("file %s ret=0 error=%lu%s\n", name, static_cast<unsigned long>(GetLastError()),
                more);
}

HANDLE CreateNew(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

void PrintCreate(const char* name, HANDLE file) {
  if (file != INVALID_HANDLE_VALUE)
    std::printf("file %s ret=valid\n", name);
  else
    std::printf("file %s ret=invalid error=%lu\n", name,
                static_cast<unsigned long>(GetLastError()));
}

void ProbeFiles(const std::string& directory) {
  const std::string folder = directory + "\\files";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string pending = folder + "\\new.tmp", settings = folder + "\\settings.dat",
                    taken = folder + "\\taken", gone = folder + "\\gone.tmp";
  CreateDirectoryA(taken.c_str(), nullptr);
  if (!WriteFileBytes(settings, "old")) std::printf("error cannot write settings.dat\n");

  HANDLE file = CreateNew(pending);
  PrintCreate("create-new", file);
  PrintCreate("create-taken-by-a-file", CreateNew(pending));
  PrintCreate("create-taken-by-a-folder", CreateNew(taken));
  PrintCreate("create-in-a-missing-folder", CreateNew(folder + "\\missing\\new.tmp"));
  DWORD written = 0;
  BOOL wrote = WriteFile(file, "new", 3, &written, nullptr);
  PrintFileCall("write", wrote, (" written=" + std::to_string(written)).c_str());
  PrintFileCall("flush", FlushFileBuffers(file));
  PrintFileCall("close", CloseHandle(file));
  const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  PrintFileCall("move-replacing", MoveFileExA(pending.c_str(), settings.c_str(), replace));
  PrintFileCall("move-missing-source", MoveFileExA(gone.c_str(), settings.c_str(), replace));
  // A file that another handle holds open for reading, as msvcrt's fopen "rb" opens it,
  // cannot be replaced while it is open.
  CloseHandle(CreateNew(pending));
  HANDLE reader = CreateFileA(settings.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  PrintFileCall("move-onto-an-open-file", MoveFileExA(pending.c_str(), settings.c_str(), replace));
  CloseHandle(reader);
  PrintFileCall("move-onto-a-folder", MoveFileExA(pending.c_str(), taken.c_str(), replace));
  PrintFileCall("delete", DeleteFileA(pending.c_str()));
  PrintFileCall("delete-missing", DeleteFileA(pending.c_str()));
  PrintFileCall("delete-a-folder", DeleteFileA(taken.c_str()));
  std::printf("file process-id nonzero=%s\n", GetCurrentProcessId() != 0 ? "yes" : "no");
}

void ProbeModuleName() {
  char path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  struct ModuleCase {
    const char* name;
    DWORD size;
  } cases[] = {{"fits", length + 1},
               {"no-room-for-the-terminator", length},
               {"cut", length - 3},
               {"size-zero", 0}};
  for (const ModuleCase& row : cases) {
    char text[sizeof path + 1];
    std::memset(text, kSentinel, sizeof text);
    DWORD got = GetModuleFileNameA(nullptr, text, row.size);
    std::string answer = got == length ? "length" : got == row.size ? "size" : std::to_string(got);
    bool terminated = std::memchr(text, '\0', row.size) != nullptr;
    std::printf("module %s ret=%s terminated=%s\n", row.name, answer.c_str(),
                terminated ? "yes" : "no");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: win32-probe DIR\n");
    return 1;
  }
  ProbeProfiles(argv[1]);
  ProbeExpansions();
  ProbeFolders();
  ProbeFiles(argv[1]);
  ProbeModuleName();
  if (!ProbeDeliveries()) {
    std::fprintf(stderr, "win32-probe: the message deliveries could not be probed\n");
    return 1;
  }
  return 0;
}
