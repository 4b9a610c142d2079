/*
 * Checks how ExpandSongTemplate turns a template and the playing song into text: which tags are
 * recognized, what stays literal, the guard against a leading '/', and the cut to the output's
 * capacity. Most tests put a simulated Winamp 3.x window on the desktop, look it up with
 * FindPlayerWindow and pass the result to the expander. The song therefore arrives through the
 * window's caption and its answers, and a player has to be started before the lookup.
 */
#include <cstring>
#include <string>

#include "player/find_player_window.h"
#include "plugin/host_interface.h"
#include "songtext/expand_song_template.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// Holds the player that Expand passes on. A test has to assign player_ before it calls Expand,
// since the initial value names no window.
class ExpandSongTemplateTest : public PluginTest {
 protected:
  // A Winamp 3.x window playing artist "Artist", title "Song", at 1:23 of 4:05, 44 kHz,
  // 128 kbps.
  PlayerWindow StartSong(const std::string& artist = "Artist", const std::string& title = "Song") {
    fixture::PlayerAnswers answers;
    // The position is in milliseconds and the length in seconds: 83000 ms is 83 s, shown as 1:23,
    // and 245 s is 4 x 60 + 5, shown as 4:05.
    answers.positionMs = 83000;
    answers.lengthSeconds = 245;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    // An empty artist drops the " - " as well, so the caption becomes "1. Lonely Title (Winamp3)"
    // and has no separator to split at.
    std::string caption = "1. " + artist + (artist.empty() ? "" : " - ") + title + " (Winamp3)";
    fixture::StartPlayer(PlayerKindWinamp3, caption, answers);
    return FindPlayerWindow();
  }

  // The expansion into a watched block of size bytes, up to its terminator.
  std::string Expand(const std::string& songTemplate, SongTextUse use = SongTextChat,
                     size_t size = kHostResultWidth) {
    fixture::SentinelBlock output(size);
    ExpandSongTemplate(songTemplate.c_str(), output.data(), size, player_, use);
    // A non-fatal failure, because GoogleTest's fatal assertions need a function that returns void
    // and this one returns the text.
    if (!output.Terminated())
      ADD_FAILURE() << "no terminator within " << size << " bytes for \"" << songTemplate << "\"";
    return output.Text();
  }

  PlayerWindow player_ = {nullptr, PlayerKindNone};
};

struct ExpandCase {
  const char* songTemplate;
  const char* expected;
};

TEST_F(ExpandSongTemplateTest, TagsAndTheTextAroundThem) {
  player_ = StartSong();
  // Tags match without regard to case and by their beginning, so "%titles" is %title followed by
  // "s". The character right after a recognized tag is copied without being looked at: in
  // "%artist%title" the second '%' is plain text, while in "%artist-%title" the '-' takes that
  // place and %title expands. "%%" counts as such a tag, so "%%%artist" gives one '%' for the
  // pair, a second one copied as it stands, and then "artist".
  const ExpandCase cases[] = {
      {"Listening to %songname (%elapsed of %length)", "Listening to Artist - Song (1:23 of 4:05)"},
      {"no tags at all", "no tags at all"},
      {"", ""},
      {"  spaces kept  ", "  spaces kept  "},
      {"%artist, %title.", "Artist, Song."},
      {"%titles", "Songs"},
      {"%ARTIST %Artist %aRtIsT", "Artist Artist Artist"},
      {"%art", "%art"},
      {"%% and 50% off", "% and 50% off"},
      {"trailing %", "trailing %"},
      {"%", "%"},
      {"%%artist", "%artist"},
      {"%artist%title", "Artist%title"},
      {"%artist-%title", "Artist-Song"},
      {"%x%artist", "%x%artist"},
      {"%artist\n%title\t%length", "Artist\nSong\t4:05"},
      {"%khz kHz %kbit kbps", "44 kHz 128 kbps"},
      {"[%filename|%basename|%fsize]", "[||]"},
      {"%songname%%", "Artist - Song%%"},
      {"%length)", "4:05)"},
      {"100%%", "100%"},
      {"%%%artist", "%%artist"},
  };
  for (const ExpandCase& c : cases)
    EXPECT_EQ(Expand(c.songTemplate), c.expected) << "template \"" << c.songTemplate << "\"";
}

TEST_F(ExpandSongTemplateTest, SongTextIsNeverScannedAgain) {
  // Both fields hold text that looks like tags. A second pass over the output would replace the
  // "%title" that came from the artist.
  player_ = StartSong("50% %title", "%artist");
  EXPECT_EQ(Expand("%artist / %title"), "50% %title / %artist");
}

TEST_F(ExpandSongTemplateTest, SongNameWithoutArtist) {
  player_ = StartSong("", "Lonely Title");
  // %songname keeps its separator even when the artist is empty.
  EXPECT_EQ(Expand("%songname"), " - Lonely Title");
}

TEST_F(ExpandSongTemplateTest, OutputMayBeTheTemplatesOwnBuffer) {
  player_ = StartSong();
  char buffer[kHostResultWidth] = "%artist plays %title";
  // Template and output are the same array, so the expander must be done reading the template
  // before its first write to the output.
  ExpandSongTemplate(buffer, buffer, sizeof buffer, player_, SongTextChat);
  EXPECT_STREQ(buffer, "Artist plays Song");
}

// Found by fuzz_song_template: the expander promises that the template is copied before the
// output is touched, so that both may be one buffer; it emptied the output first, and so
// expanded an empty template.
TEST_F(ExpandSongTemplateTest, TemplateExpandedIntoItsOwnBuffer) {
  HWND window = fixture::StartPlayer(PlayerKindWinamp3, "1. Artist - Title (Winamp3)");
  struct Case {
    const char* name;
    const char* songTemplate;
    const char* expected;
  } cases[] = {
      {"a line feed alone", "\n", "\n"},
      {"text and a tag", "Now: %title!", "Now: Title!"},
      {"a tag first", "%artist - %title", "Artist - Title"},
  };
  for (const Case& c : cases) {
    fixture::StoreText(PluginState.advertTemplate, sizeof PluginState.advertTemplate,
                       c.songTemplate);
    PlayerWindow player = FindPlayerWindow();
    // Fatal, since expanding with another window, or none, would make the text comparison below
    // meaningless.
    ASSERT_EQ(player.handle, window);
    ExpandSongTemplate(PluginState.advertTemplate, PluginState.advertTemplate,
                       sizeof PluginState.advertTemplate, player, SongTextChat);
    EXPECT_STREQ(PluginState.advertTemplate, c.expected) << c.name;
  }
}

// A song field that would start the chat text with '/' gets a space before it, so the host
// never runs it as "/nick " or "/dropfile "; the template's own '/' stays.
TEST_F(ExpandSongTemplateTest, ChatTextNeverStartsWithASlashFromASong) {
  struct SlashCase {
    const char* title;
    const char* songTemplate;
    SongTextUse use;
    const char* expected;
  };
  // The guard looks at where the first character of the text comes from. "/%title" and " %title"
  // already begin with a character of the template, so no space is added. In "%artist%title" the
  // artist is empty and the '%' after it is copied literally, so the text begins with '%'. With
  // SongTextNick the title's '/' stays in front.
  const SlashCase cases[] = {
      {"/dropfile C:\\secret.txt", "%title", SongTextChat, " /dropfile C:\\secret.txt"},
      {"/nick owned", "%title", SongTextChat, " /nick owned"},
      {"/nick owned", "%title", SongTextNick, "/nick owned"},
      {"/nick owned", "%artist%title", SongTextChat, "%title"},
      {"Song", "/me hears %title", SongTextChat, "/me hears Song"},
      {"/x", "/%title", SongTextChat, "//x"},
      {"/x", "%%%title", SongTextChat, "%%title"},
      {"/x", " %title", SongTextChat, " /x"},
  };
  for (const SlashCase& c : cases) {
    // The cases share one test, so the desktop is emptied each time; the lookup below then finds
    // the window with this case's title.
    sim::Reset();
    // The caption has no " - ", which leaves the artist empty and makes the whole text the title.
    fixture::StartPlayer(PlayerKindWinamp3, std::string("1. ") + c.title + " (Winamp3)");
    player_ = FindPlayerWindow();
    EXPECT_EQ(Expand(c.songTemplate, c.use), c.expected)
        << "title \"" << c.title << "\", template \"" << c.songTemplate << "\"";
  }
}

// The output is cut to its capacity, terminator included, whatever the tags add; the bytes
// after the terminator stay as they were.
TEST_F(ExpandSongTemplateTest, OutputIsCutToItsCapacity) {
  // 639 characters is the longest title a song record keeps, so each %title adds as much as it
  // can.
  player_ = StartSong("a", std::string(639, 't'));
  struct BoundCase {
    std::string songTemplate;
    size_t size;
    size_t expectedLength;
  };
  // Seven titles and six spaces make 7 x 639 + 6 = 4479 characters, past the 4095 that fit beside
  // the terminator; six titles would still fit with 3839. Sizes 640 and 639 lie on either side of
  // an exact fit for one title, and size 1 has room for the terminator alone.
  const BoundCase cases[] = {
      {std::string(4095, 'x'), 4096, 4095},
      {std::string(4096, 'x'), 4096, 4095},
      {std::string(200, 'x'), 8, 7},
      {"%title %title %title %title %title %title %title", 4096, 4095},
      {"%title", 640, 639},
      {"%title", 639, 638},
      {"%title", 1, 0},
  };
  for (const BoundCase& c : cases) {
    // The 16 extra bytes show a write past the capacity. Were the terminator missing, strlen would
    // run on to the string's own NUL and report a wrong length.
    std::string output(c.size + 16, fixture::kSentinel);
    ExpandSongTemplate(c.songTemplate.c_str(), &output[0], c.size, player_, SongTextChat);
    EXPECT_EQ(std::strlen(output.c_str()), c.expectedLength)
        << "template of " << c.songTemplate.size() << " into " << c.size;
    EXPECT_EQ(output.substr(c.size), std::string(16, fixture::kSentinel))
        << "written past " << c.size << " bytes";
  }
}

// The space put before a song's '/' counts against the capacity like any other character.
TEST_F(ExpandSongTemplateTest, SlashGuardStaysWithinTheCapacity) {
  sim::Reset();
  fixture::StartPlayer(PlayerKindWinamp3, "1. /" + std::string(600, 'n') + " (Winamp3)");
  player_ = FindPlayerWindow();
  std::string output(20, fixture::kSentinel);
  ExpandSongTemplate("%title", &output[0], 10, player_, SongTextChat);
  // Ten bytes hold the added space, the '/', seven of the 600 letters and the terminator: 1 + 1 +
  // 7 + 1.
  EXPECT_EQ(std::string(output.c_str()), " /nnnnnnn");
  EXPECT_EQ(output.substr(10), std::string(10, fixture::kSentinel));
}

}  // namespace
