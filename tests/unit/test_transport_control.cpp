// The seven transport commands as each player receives them, and the US keyboard answers
// the Winamp 3.x key presses are built from.
#include <cstdint>
#include <string>
#include <vector>

#include "player/transport_control.h"
#include "plugin/host_interface.h"
#include "support/plugin_fixture.h"

namespace {

using sim::Delivery;

// How each row must reach each player, written out from the players' documented numbers
// rather than read from the table under test.
struct ExpectedRow {
  const char* commandName;
  uint32_t winamp2Id;
  bool bringToFront;
  WPARAM winamp3Vk;    // virtual-key code of the Winamp 3.x key (the capital letter)
  LPARAM winamp3Scan;  // its US scan code
  bool winamp3Ctrl;
  WPARAM musicMatchId;  // 0: no command, posted all the same
};

const ExpectedRow kExpectedRows[kTransportCommandCount] = {
    {"/xstplay", 40045, false, 'X', 0x2D, false, 32856},
    {"/xststop", 40047, false, 'V', 0x2F, false, 32858},
    {"/xstpause", 40046, false, 'C', 0x2E, false, 32857},
    {"/xstnext", 40048, false, 'B', 0x30, false, 32859},
    {"/xstprev", 40044, false, 'Z', 0x2C, false, 32854},
    {"/xstopenfile", 40029, true, 'L', 0x26, false, 32937},
    {"/xstopenurl", 40155, true, 'L', 0x26, true, 0},
};

const UINT kCtrlScan = 0x1D;

std::vector<sim::Message> ExpectedMessages(const ExpectedRow& row, PlayerKind kind) {
  std::vector<sim::Message> messages;
  if (row.bringToFront) {
    messages.push_back({Delivery::Foreground, 0, 0, 0});
    messages.push_back({Delivery::Active, 0, 0, 0});
  }
  switch (kind) {
    case PlayerKindWinamp2:
      // Open file and Open url run a dialog in Winamp: handed over without a wait.
      messages.push_back(
          {row.winamp2Id == 40029 || row.winamp2Id == 40155 ? Delivery::Notified : Delivery::Sent,
           WM_COMMAND, row.winamp2Id, LPARAM(row.winamp2Id)});
      break;
    case PlayerKindWinamp3:
      if (row.winamp3Ctrl)
        messages.push_back({Delivery::Posted, WM_KEYDOWN, VK_CONTROL, kCtrlScan});
      messages.push_back({Delivery::Posted, WM_KEYDOWN, row.winamp3Vk, row.winamp3Scan});
      messages.push_back({Delivery::Posted, WM_CHAR, row.winamp3Vk, row.winamp3Scan});
      messages.push_back({Delivery::Posted, WM_KEYUP, row.winamp3Vk, row.winamp3Scan});
      if (row.winamp3Ctrl) messages.push_back({Delivery::Posted, WM_KEYUP, VK_CONTROL, kCtrlScan});
      break;
    case PlayerKindMusicMatch:
      messages.push_back({Delivery::Posted, WM_COMMAND, row.musicMatchId, 0});
      break;
    case PlayerKindNone:
      break;
  }
  return messages;
}

bool SameMessages(const std::vector<sim::Message>& a, const std::vector<sim::Message>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].delivery != b[i].delivery || a[i].message != b[i].message ||
        a[i].wParam != b[i].wParam || a[i].lParam != b[i].lParam)
      return false;
  return true;
}

const char* KindName(PlayerKind kind) {
  switch (kind) {
    case PlayerKindWinamp2:
      return "Winamp 2.x";
    case PlayerKindWinamp3:
      return "Winamp 3.x";
    case PlayerKindMusicMatch:
      return "MusicMatch";
    case PlayerKindNone:
      break;
  }
  return "none";
}

using TransportTest = PluginTest;

TEST_F(TransportTest, EachRowReachesEachPlayerInItsWay) {
  const PlayerKind kinds[] = {PlayerKindWinamp2, PlayerKindWinamp3, PlayerKindMusicMatch};
  for (PlayerKind kind : kinds) {
    for (int index = 0; index < kTransportCommandCount; ++index) {
      sim::Reset();
      HWND window = fixture::StartPlayer(kind, "1. Artist - Title");
      SendTransportCommand(index);
      const ExpectedRow& row = kExpectedRows[index];
      std::vector<sim::Message> expected = ExpectedMessages(row, kind);
      const std::vector<sim::Message>& got = sim::Messages(window);
      EXPECT_TRUE(SameMessages(got, expected))
          << row.commandName << " to " << KindName(kind) << ": expected "
          << fixture::Describe(expected) << "\n  got " << fixture::Describe(got);
      EXPECT_EQ(PluginState.playerKind, kind) << row.commandName << " to " << KindName(kind);
      HWND front = row.bringToFront ? window : nullptr;
      EXPECT_EQ(sim::ForegroundWindow(), front) << row.commandName << " to " << KindName(kind);
      EXPECT_EQ(sim::ActiveWindow(), front) << row.commandName << " to " << KindName(kind);
      EXPECT_TRUE(sim::MessageBoxes().empty()) << row.commandName << " to " << KindName(kind);
    }
  }
}

TEST_F(TransportTest, NamedEdgeCases) {
  HWND winamp3 = fixture::StartPlayer(PlayerKindWinamp3, "A - B (Winamp3)");
  SendTransportCommand(5);  // "l" alone
  const std::vector<sim::Message>& openFile = sim::Messages(winamp3);
  EXPECT_EQ(openFile.size(), 2u + 3u)
      << "front, active and three key messages: " << fixture::Describe(openFile);
  sim::ClearMessages(winamp3);
  SendTransportCommand(6);  // Ctrl with "l"
  const std::vector<sim::Message>& openUrl = sim::Messages(winamp3);
  ASSERT_EQ(openUrl.size(), 2u + 5u) << fixture::Describe(openUrl);
  EXPECT_EQ(openUrl[2].message, UINT(WM_KEYDOWN));
  EXPECT_EQ(openUrl[2].wParam, WPARAM(VK_CONTROL));
  EXPECT_EQ(openUrl[2].lParam, LPARAM(0x1D));
  EXPECT_EQ(openUrl[6].message, UINT(WM_KEYUP));
  EXPECT_EQ(openUrl[6].wParam, WPARAM(VK_CONTROL));
  EXPECT_EQ(openUrl[6].lParam, LPARAM(0x1D));

  sim::Reset();
  HWND musicMatch = fixture::StartPlayer(PlayerKindMusicMatch, "'Song' by Artist");
  SendTransportCommand(6);
  const std::vector<sim::Message>& url = sim::Messages(musicMatch);
  ASSERT_EQ(url.size(), 3u) << fixture::Describe(url);
  EXPECT_EQ(url[2].delivery, Delivery::Posted);
  EXPECT_EQ(url[2].message, UINT(WM_COMMAND));
  EXPECT_EQ(url[2].wParam, WPARAM(0));
  EXPECT_EQ(url[2].lParam, LPARAM(0));
}

TEST_F(TransportTest, TheTableRowsAreTheCommandsInOrder) {
  for (int index = 0; index < kTransportCommandCount; ++index)
    EXPECT_STREQ(TransportCommandTable[index].commandName, kExpectedRows[index].commandName)
        << "row " << index;
  const char* const labels[] = {"Play",           "Stop",      "Pause",   "Next track",
                                "Previous track", "Open file", "Open url"};
  for (int index = 0; index < kTransportCommandCount; ++index)
    EXPECT_STREQ(TransportCommandTable[index].label, labels[index]) << "row " << index;
}

TEST_F(TransportTest, WithoutPlayerEveryCommandShowsTheBoxAndSendsNothing) {
  // A window of another program: it must not hear of any command.
  HWND stranger = sim::CreateTopWindow("Notepad", "Untitled - Notepad");
  for (int index = 0; index < kTransportCommandCount; ++index) {
    sim::ClearMessageBoxes();
    const char* name = kExpectedRows[index].commandName;
    char result[] = "untouched";
    EXPECT_EQ(ParseCommand(name, "", 0, result), 1) << name;
    EXPECT_STREQ(result, "untouched") << name;
    EXPECT_FALSE(SendTransportCommand(index)) << name << ": no player to send it to";
    ASSERT_EQ(sim::MessageBoxes().size(), 1u) << name;
    const sim::MessageBoxRecord& box = sim::MessageBoxes()[0];
    EXPECT_EQ(box.text, "Winamp window could not be found!") << name;
    EXPECT_EQ(box.caption, "SongTicker") << name;
    EXPECT_EQ(box.style, UINT(MB_OK)) << name;
    EXPECT_EQ(box.owner, nullptr) << name;
    EXPECT_TRUE(sim::Messages(stranger).empty())
        << name << ": " << fixture::Describe(sim::Messages(stranger));
    EXPECT_EQ(sim::ForegroundWindow(), nullptr) << name;
    EXPECT_EQ(sim::ActiveWindow(), nullptr) << name;
  }
}

TEST_F(TransportTest, PlayerSearchedAfreshForEachCommand) {
  HWND winamp3 = fixture::StartPlayer(PlayerKindWinamp3, "A - B (Winamp3)");
  SendTransportCommand(3);
  EXPECT_EQ(sim::Messages(winamp3).size(), 3u) << fixture::Describe(sim::Messages(winamp3));
  sim::DestroyTopWindow(winamp3);
  HWND winamp2 = fixture::StartPlayer(PlayerKindWinamp2, "1. A - B - Winamp");
  SendTransportCommand(3);
  std::vector<sim::Message> expected = {{Delivery::Sent, WM_COMMAND, 40048, 40048}};
  EXPECT_TRUE(SameMessages(sim::Messages(winamp2), expected))
      << "expected " << fixture::Describe(expected) << " got "
      << fixture::Describe(sim::Messages(winamp2));
  EXPECT_EQ(PluginState.playerKind, PlayerKindWinamp2);
}

TEST_F(TransportTest, FindsCommandsWithoutRegardToCase) {
  struct Case {
    const char* word;
    int index;
  };
  const Case cases[] = {
      {"/xstplay", 0},    {"/XSTPLAY", 0},      {"/XsTpLaY", 0},   {"/xststop", 1},
      {"/xstPause", 2},   {"/XSTNEXT", 3},      {"/xstprev", 4},   {"/XSTOPENFILE", 5},
      {"/xstOpenUrl", 6}, {"/xstplayx", -1},    {"/xstpla", -1},   {"xstplay", -1},
      {"", -1},           {"/xstsong", -1},     {"/xst play", -1}, {"\\xstplay", -1},
      {"/xstopen", -1},   {"/xstopenurl ", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTransportCommand(c.word), c.index)
        << "\"" << c.word << "\": expected row " << c.index;
}

TEST_F(TransportTest, UsKeyboardAnswersForTheWinamp3Keys) {
  struct Key {
    char character;
    SHORT vk;
    UINT scan;
  };
  const Key keys[] = {
      {'x', 'X', 0x2D}, {'v', 'V', 0x2F}, {'c', 'C', 0x2E},
      {'b', 'B', 0x30}, {'z', 'Z', 0x2C}, {'l', 'L', 0x26},
  };
  for (const Key& k : keys) {
    SHORT vk = VkKeyScanA(k.character);
    EXPECT_EQ(vk, k.vk) << "VkKeyScanA('" << k.character << "'): capital letter, no shift";
    EXPECT_EQ(MapVirtualKeyA(static_cast<UINT>(vk), 0), k.scan)
        << "MapVirtualKeyA of the key for '" << k.character << "'";
    // The capital letter needs Shift: shift state 1 in the high byte.
    char capital = static_cast<char>(k.vk);
    EXPECT_EQ(VkKeyScanA(capital), SHORT(0x100 | k.vk)) << "VkKeyScanA('" << capital << "')";
  }
  EXPECT_EQ(MapVirtualKeyA(VK_CONTROL, 0), 0x1Du) << "MapVirtualKeyA(VK_CONTROL)";
  EXPECT_EQ(VkKeyScanA('\x01'), SHORT(-1)) << "no key gives Ctrl-A's character";
}

// Winamp answers Open file and Open url only once its dialog is closed: the two are handed
// over without a wait, so a player that does not answer costs no wait and is not taken for
// a silent one; the other five still wait and give up at their bound.
TEST_F(TransportTest, DialogCommandsAreHandedOverWithoutAWait) {
  HWND winamp = fixture::StartPlayer(PlayerKindWinamp2, "1. A - B - Winamp");
  sim::SetHung(winamp, true);
  for (int index = 0; index < kTransportCommandCount; ++index) {
    const ExpectedRow& row = kExpectedRows[index];
    bool dialog = row.winamp2Id == 40029 || row.winamp2Id == 40155;
    sim::ClearMessages(winamp);
    EXPECT_TRUE(SendTransportCommand(index)) << row.commandName;
    std::vector<sim::Message> told;
    for (const sim::Message& m : sim::Messages(winamp))
      if (m.message == WM_COMMAND) told.push_back(m);
    ASSERT_EQ(told.size(), 1u) << row.commandName << ": " << fixture::Describe(told);
    EXPECT_EQ(told[0].delivery, dialog ? Delivery::Notified : Delivery::Sent) << row.commandName;
    EXPECT_EQ(told[0].wParam, WPARAM(row.winamp2Id)) << row.commandName;
    EXPECT_EQ(told[0].lParam, LPARAM(row.winamp2Id)) << row.commandName;
  }
}

}  // namespace
