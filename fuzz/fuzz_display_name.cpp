// The display name that the messenger object hands over (UTF-16, any length, any
// characters): savedNickname holds its ANSI form cut to 2047 bytes, terminated within the
// field, and the string handed over is released.
//
// Input: the name as UTF-16 units, little endian (an odd last byte is dropped). An input
// whose first byte is 0xFF stands for a messenger that leaves the out-parameter untouched.
#include <cstring>

#include "fuzz/support/fuzz_support.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fixture::ResetPlugin();
  fixture::FakeMessenger messenger;
  messenger.hasName = !(size > 0 && data[0] == 0xFF);
  for (size_t i = 0; i + 1 < size; i += 2)
    messenger.name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  std::memset(PluginState.savedNickname, fixture::kSentinel, sizeof PluginState.savedNickname);
  fixture::StartPlugin(&messenger);

  std::string expected;
  if (messenger.hasName) {
    // The code page's own answer for the name up to its first NUL unit.
    std::u16string name = messenger.name.substr(0, messenger.name.find(u'\0'));
    std::string ansi(name.size() + 1, '\0');
    int converted = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &ansi[0],
                                        static_cast<int>(ansi.size()), nullptr, nullptr);
    fuzz::Require(converted == static_cast<int>(ansi.size()), "the code page converted %d units",
                  converted);
    expected = ansi.substr(0, name.size()).substr(0, kNicknameWidth - 1);
  }
  fuzz::Require(fixture::Terminated(PluginState.savedNickname, kNicknameWidth),
                "savedNickname not terminated within %d bytes (%zu units given)", kNicknameWidth,
                messenger.name.size());
  fuzz::Require(expected == PluginState.savedNickname,
                "savedNickname: expected %s, got %s (%zu units given)",
                fixture::Show(expected).c_str(), fixture::Show(PluginState.savedNickname).c_str(),
                messenger.name.size());
  fuzz::Require(sim::LiveStrings() == 0, "%d strings of the messenger not released",
                sim::LiveStrings());
  return 0;
}
