// The stand-in's profile files, environment names and shell folders give the answers that
// tools/win32-probe got from Wine for the same cases (the end-to-end suite checks those
// under Wine): return values, the text within the size given, and how many bytes of the
// buffer were written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

const unsigned char kSentinel = 0xAB;

struct Answer {
  DWORD returned;
  std::string text;  // up to the first NUL within the size given
  int touched;       // bytes of the whole buffer that are no longer the sentinel
};

// The ini files of the cases, as the probe writes them: name and bytes.
const std::pair<const char*, const char*> kIniFiles[] = {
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

class SimShellTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    for (const auto& file : kIniFiles) fixture::WriteFileBytes(Scratch(file.first), file.second);
  }

  Answer Take(DWORD returned, size_t size) const {
    Answer answer{returned, std::string(buffer_, strnlen(buffer_, size)), 0};
    for (unsigned char c : buffer_) answer.touched += c != kSentinel;
    return answer;
  }
  void Fill() { std::memset(buffer_, kSentinel, sizeof buffer_); }

  char buffer_[512];
};

TEST_F(SimShellTest, ProfileStringsAsWineGivesThem) {
  struct Case {
    const char* name;
    const char* file;  // "": a file that does not exist; "(bare)": a name without a folder
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    Answer wine;
  };
  const Case cases[] = {
      {"missing-file", "", "Winamp", "inidir", "", 260, {0, "", 1}},
      {"missing-file-default", "", "Winamp", "inidir", "dflt", 260, {4, "dflt", 5}},
      {"missing-file-null-default", "", "Winamp", "inidir", nullptr, 260, {0, "", 1}},
      {"missing-section", "paths.ini", "Nowhere", "inidir", "dflt", 260, {4, "dflt", 5}},
      {"missing-key", "paths.ini", "Winamp", "nokey", "dflt", 260, {4, "dflt", 5}},
      {"found", "paths.ini", "Winamp", "inidir", "dflt", 260, {11, "{26}\\Winamp", 12}},
      {"empty-value", "paths.ini", "Winamp", "m3udir", "dflt", 260, {0, "", 1}},
      {"default-trailing-blanks", "paths.ini", "Winamp", "nokey", "dflt  ", 260, {4, "dflt", 5}},
      {"case-blind", "lf.ini", "WINAMP", "INIDIR", "dflt", 260, {7, "lf only", 8}},
      {"lf-lines-commented-key", "lf.ini", "Winamp", "m3udir", "dflt", 260, {4, "dflt", 5}},
      {"blanks-around", "spaced.ini", "Winamp", "m3udir", "dflt", 260, {8, "C:\\Lists", 9}},
      {"double-quotes",
       "quoted.ini",
       "Winamp",
       "m3udir",
       "dflt",
       260,
       {15, "C:\\Quoted Lists", 16}},
      {"single-quotes", "quoted.ini", "Winamp", "inidir", "dflt", 260, {6, "single", 7}},
      {"key-twice", "twice.ini", "Winamp", "inidir", "dflt", 260, {5, "first", 6}},
      {"section-twice", "twice.ini", "Winamp", "m3udir", "dflt", 260, {4, "dflt", 5}},
      {"byte-order-mark",
       "bom.ini",
       "Winamp",
       "inidir",
       "dflt",
       260,
       {23, "after a byte order mark", 24}},
      {"key-before-sections", "nosection.ini", "Winamp", "inidir", "dflt", 260, {4, "dflt", 5}},
      {"semicolon-in-value",
       "odd.ini",
       "Winamp",
       "m3udir",
       "dflt",
       260,
       {17, "C:\\Lists ; a note", 18}},
      {"key-without-equals", "odd.ini", "Winamp", "inidir", "dflt", 260, {4, "dflt", 5}},
      {"size-fits", "long.ini", "Winamp", "inidir", "dflt", 11, {10, "0123456789", 11}},
      {"size-one-short", "long.ini", "Winamp", "inidir", "dflt", 10, {9, "012345678", 10}},
      {"size-two", "long.ini", "Winamp", "inidir", "dflt", 2, {1, "0", 2}},
      {"size-one", "long.ini", "Winamp", "inidir", "dflt", 1, {0, "", 1}},
      {"size-zero", "long.ini", "Winamp", "inidir", "dflt", 0, {0, "", 0}},
      {"default-cut", "long.ini", "Winamp", "nokey", "abcdef", 4, {3, "abc", 4}},
      {"bare-file-name", "(bare)", "Winamp", "inidir", "dflt", 260, {4, "dflt", 5}},
  };
  for (const Case& c : cases) {
    std::string path = std::strcmp(c.file, "(bare)") == 0 ? "paths.ini"
                       : c.file[0] == '\0'                ? Scratch("no such file.ini")
                                                          : Scratch(c.file);
    Fill();
    Answer got =
        Take(GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer_, c.size, path.c_str()),
             c.size);
    EXPECT_EQ(got.returned, c.wine.returned) << c.name << ": return value";
    EXPECT_EQ(got.text, c.wine.text) << c.name << ": text";
    EXPECT_EQ(got.touched, c.wine.touched) << c.name << ": bytes written";
  }
}

TEST_F(SimShellTest, EnvironmentNamesAsWineExpandsThem) {
  struct Case {
    const char* name;
    const char* source;
    DWORD size;  // 0: a null buffer
    Answer wine;
  };
  const Case cases[] = {
      {"plain", "C:\\Winamp", 260, {10, "C:\\Winamp", 10}},
      {"known", "%SONGTICKER_PROBE%Winamp", 260, {17, "C:\\Probes\\Winamp", 17}},
      {"case-blind-name", "%songticker_probe%", 260, {11, "C:\\Probes\\", 11}},
      {"unknown-name", "%SONGTICKER_NO_SUCH%\\x", 260, {23, "%SONGTICKER_NO_SUCH%\\x", 23}},
      {"lone-percent", "100% sure", 260, {10, "100% sure", 10}},
      {"double-percent", "a%%b", 260, {5, "a%%b", 5}},
      {"unclosed", "%SONGTICKER_PROBE", 260, {18, "%SONGTICKER_PROBE", 18}},
      {"braces", "{26}\\Winamp", 260, {12, "{26}\\Winamp", 12}},
      {"two-names",
       "%SONGTICKER_PROBE%%SONGTICKER_PROBE%",
       260,
       {21, "C:\\Probes\\C:\\Probes\\", 21}},
      {"empty", "", 260, {1, "", 1}},
      {"null-buffer", "%SONGTICKER_PROBE%Winamp", 0, {17, "", 0}},
      {"size-fits", "%SONGTICKER_PROBE%", 11, {11, "C:\\Probes\\", 11}},
      {"size-one-short", "%SONGTICKER_PROBE%", 10, {11, "C:\\Probes", 10}},
      {"size-two", "%SONGTICKER_PROBE%", 2, {11, "C", 2}},
      {"size-one", "%SONGTICKER_PROBE%", 1, {11, "", 1}},
  };
  sim::SetEnvironmentName("SONGTICKER_PROBE", "C:\\Probes\\");
  for (const Case& c : cases) {
    Fill();
    Answer got =
        Take(ExpandEnvironmentStringsA(c.source, c.size ? buffer_ : nullptr, c.size), c.size);
    EXPECT_EQ(got.returned, c.wine.returned) << c.name << ": return value";
    EXPECT_EQ(got.text, c.wine.text) << c.name << ": text";
    EXPECT_EQ(got.touched, c.wine.touched) << c.name << ": bytes written";
  }
}

TEST_F(SimShellTest, ShellFoldersAsWineGivesThem) {
  sim::SetShellFolder(CSIDL_APPDATA, "C:\\users\\me\\AppData\\Roaming");
  Fill();
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, buffer_), S_OK);
  EXPECT_STREQ(buffer_, "C:\\users\\me\\AppData\\Roaming");
  Fill();
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | 0x8000, nullptr, 0, buffer_), S_OK)
      << "CSIDL_FLAG_CREATE is a flag, not another folder";
  Fill();
  EXPECT_EQ(SHGetFolderPathA(nullptr, 200, nullptr, 0, buffer_), E_INVALIDARG);
  EXPECT_EQ(Take(0, MAX_PATH).touched, 1) << "an unknown folder writes an empty text";
}

}  // namespace
