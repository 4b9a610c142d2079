// Which words ParseCommand takes for its own, and the one-line commands: the plug-in
// advertisement, the configuration notice, and the transport words handed on.
#include <string>
#include <vector>

#include "player/player_facts.h"
#include "plugin/host_interface.h"
#include "support/command_call.h"
#include "support/plugin_fixture.h"

namespace {

using fixture::CheckOutcome;
using fixture::Expected;
using fixture::RunCommand;

// The advertisement line piece by piece, as the host reads it: 0x03 and a digit set a
// colour, 0x02 switches bold, 0x0F ends all formatting.
std::string AdvertLine() {
  const std::vector<std::string> pieces = {
      "\x03",
      "4SongTicker Plugin 2.2 ",
      "\x03",
      "1for ",
      "\x03",
      "2",
      "\x02",
      "Messenger Plus!",
      "\x02",
      "\x03",
      "1",
      " For use with ",
      "\x03",
      "7",
      "\x02",
      "WinAmp 2.x, WinAmp 3.x and MusicMatch Jukebox",
      "\x02",
      "\x03",
      "1",
      " by ",
      "\x02",
      "\x03",
      "3",
      "Tarnwick",
      " & Pellomarn",
      "\x0F",
  };
  std::string line;
  for (const std::string& piece : pieces) line += piece;
  return line;
}

const char kConfigNotice[] = "Use /xstsetnick and /xstsetsong to configure this C++ version!";
const char kTransportNoPlayer[] = "Winamp window could not be found!";

struct MatchCase {
  const char* name;
  const char* word;
  const char* arguments;
  Expected expected;
};

class ParseCommandTest : public PluginTest {};

TEST_F(ParseCommandTest, WordsOfOthersLeaveTheBufferByteForByte) {
  const Expected notOurs = {0, true, "", {}};
  const MatchCase cases[] = {
      {"further letters after a command", "/xstsongs", "", notOurs},
      {"prefix of a command", "/xstso", "", notOurs},
      {"prefix of a transport word", "/xstpla", "", notOurs},
      {"transport word with further letters", "/xstplay2", "", notOurs},
      {"bare slash", "/", "", notOurs},
      {"empty word", "", "", notOurs},
      {"command without its slash", "xstad", "", notOurs},
      {"trailing blank inside the word", "/xstad ", "", notOurs},
      {"leading blank", " /xstad", "", notOurs},
      {"0x0F in place of '/' (differs by 0x20 only)", "\x0Fxstad", "", notOurs},
      {"0x0F in place of '/' for a transport word", "\x0Fxstplay", "", notOurs},
      {"backslash instead of slash", "\\xstad", "", notOurs},
      {"unknown word with an argument", "/hello", "world", notOurs},
      {"another plug-in's config word", "/xconfig", "", notOurs},
  };
  HWND player = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Song - Winamp");
  for (const MatchCase& c : cases) {
    CheckOutcome(c.name, RunCommand(c.word, c.arguments), c.expected);
  }
  EXPECT_EQ(fixture::Describe(sim::Messages(player)), "")
      << "a word that is not ours must not reach the player";
  EXPECT_EQ(PluginState.playerKind, PlayerKindNone) << "a word that is not ours searched a player";
}

TEST_F(ParseCommandTest, OwnWordsMatchWholeInAnyLetterCase) {
  const std::string advert = AdvertLine();
  const Expected advertised = {1, false, advert, {}};
  const Expected config = {1, false, "", {kConfigNotice}};
  const Expected noPlayerNote = {1, false, kPlayerNotFoundNote, {}};
  const Expected noPlayerTransport = {1, true, "", {kTransportNoPlayer}};
  const Expected oldNick = {1, false, "/nick ", {}};
  const Expected templateSet = {1, false, "", {}};
  const MatchCase cases[] = {
      {"/xstad", "/xstad", "", advertised},
      {"/XSTAD in capitals", "/XSTAD", "", advertised},
      {"/xStAd mixed", "/xStAd", "", advertised},
      {"/xstad ignores its argument", "/xstad", "any text", advertised},
      {"/xlconfig", "/xlconfig", "", config},
      {"/XLConfig mixed", "/XLConfig", "ignored", config},
      {"/xstsong without player", "/xstsong", "", noPlayerNote},
      {"/XSTSONG without player", "/XSTSONG", "%title", noPlayerNote},
      {"/XstSendSong without player", "/XstSendSong", "", noPlayerNote},
      {"/XSTOLDNICK", "/XSTOLDNICK", "", oldNick},
      {"/XSTSETSONG with text", "/XSTSETSONG", "a", templateSet},
      {"/xStSeTnIcK with text", "/xStSeTnIcK", "b", templateSet},
      {"/xstnick without player", "/xstnick", "", {1, true, "", {"Winamp window not found"}}},
      {"/xstplay without player", "/xstplay", "", noPlayerTransport},
      {"/XSTSTOP without player", "/XSTSTOP", "", noPlayerTransport},
      {"/xstPause without player", "/xstPause", "", noPlayerTransport},
      {"/XSTNEXT without player", "/XSTNEXT", "", noPlayerTransport},
      {"/xstprev without player", "/xstprev", "", noPlayerTransport},
      {"/XstOpenFile without player", "/XstOpenFile", "", noPlayerTransport},
      {"/XSTOPENURL without player", "/XSTOPENURL", "", noPlayerTransport},
  };
  StartPlugin();  // settings beside the scratch library; no messenger
  for (const MatchCase& c : cases) {
    CheckOutcome(c.name, RunCommand(c.word, c.arguments), c.expected);
  }
}

TEST_F(ParseCommandTest, CommandsThatNeedNoPlayerLeaveARunningOneAlone) {
  const MatchCase cases[] = {
      {"/xstad with a player", "/xstad", "", {1, false, AdvertLine(), {}}},
      {"/xlconfig with a player", "/xlconfig", "", {1, false, "", {kConfigNotice}}},
      {"/xstoldnick with a player", "/xstoldnick", "", {1, false, "/nick Alice", {}}},
      {"/xstsetsong with a player", "/xstsetsong", "%title", {1, false, "", {}}},
      {"/xstsetnick with a player", "/xstsetnick", "%artist", {1, false, "", {}}},
  };
  fixture::FakeMessenger messenger;
  messenger.name = u"Alice";
  StartPlugin(&messenger);
  HWND player = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Song - Winamp");
  for (const MatchCase& c : cases) {
    CheckOutcome(c.name, RunCommand(c.word, c.arguments), c.expected);
    EXPECT_EQ(fixture::Describe(sim::Messages(player)), "") << c.name << ": messages to the player";
  }
}

TEST_F(ParseCommandTest, AdvertisementIsThe144BytesOfItsPieces) {
  const std::string expected = AdvertLine();
  for (const char* word : {"/xstad", "/XSTAD"}) {
    std::vector<char> buffer(kHostResultCapacity, fixture::kSentinel);
    ASSERT_EQ(ParseCommand(word, "", 0, buffer.data()), 1) << word;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(static_cast<unsigned char>(buffer[i]), static_cast<unsigned char>(expected[i]))
          << word << ": byte " << i << " of the advertisement line";
    EXPECT_EQ(buffer[144], '\0') << word << ": the line ends with its NUL at byte 144";
    EXPECT_EQ(buffer[145], fixture::kSentinel) << word << ": byte 145 was written";
  }
}

TEST_F(ParseCommandTest, TransportWordsReachThePlayerAndLeaveTheBuffer) {
  struct TransportCase {
    const char* word;
    WPARAM commandId;
    sim::Delivery delivery;  // the two that open a dialog are not waited for
  };
  const sim::Delivery kSent = sim::Delivery::Sent, kNotified = sim::Delivery::Notified;
  const TransportCase cases[] = {
      {"/xstplay", 40045, kSent},        {"/XSTSTOP", 40047, kSent},
      {"/xstpause", 40046, kSent},       {"/XstNext", 40048, kSent},
      {"/xstprev", 40044, kSent},        {"/XSTOPENFILE", 40029, kNotified},
      {"/xstopenurl", 40155, kNotified},
  };
  HWND player = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Song - Winamp");
  for (const TransportCase& c : cases) {
    sim::ClearMessages(player);
    CheckOutcome(c.word, RunCommand(c.word, "ignored"), {1, true, "", {}});
    std::vector<sim::Message> sent;
    for (const sim::Message& m : sim::Messages(player))
      if (m.delivery != sim::Delivery::Foreground && m.delivery != sim::Delivery::Active)
        sent.push_back(m);
    const std::vector<sim::Message> expected = {
        {c.delivery, WM_COMMAND, c.commandId, static_cast<LPARAM>(c.commandId)}};
    EXPECT_EQ(fixture::Describe(sent), fixture::Describe(expected)) << c.word;
  }
}

}  // namespace
