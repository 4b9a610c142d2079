// The catalogue: the plug-in's name and the command and tag lists written into the host's
// records at fixed byte offsets, and nothing else of those records touched.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// The host's command list: a count, then 50 description slots of 128 bytes, 50 command
// slots of 128 bytes and 50 hint slots of 256 bytes. The tag list is laid out alike.
const size_t kListBytes = 4 + 50 * 128 + 50 * 128 + 50 * 256;
// The name takes 40 characters and its NUL, which leaves 23 bytes spare, so a write just past the
// terminator shows up as a changed fill byte.
const size_t kNameBytes = 64;

struct Row {
  const char* description;
  const char* command;
  const char* hint;
};

// Order matters here: row i is looked for in slot i of all three columns. An empty hint still
// stands for one byte, the NUL that PublishInfo has to write over the fill.
const Row kExpectedRows[] = {
    {"Advertise Song", "xstsong", ""},
    {"Change Advertise text", "xstsetsong", "text"},
    {"Nickname Song", "xstnick", ""},
    {"Change Nickname Song Text", "xstsetnick", ""},
    {"Restore Nickname", "xstoldnick", ""},
    {"Send current song", "xstsendsong", ""},
    {"Advertise Plugin", "xstad", ""},
    {"Play", "xstplay", ""},
    {"Stop", "xststop", ""},
    {"Pause", "xstpause", ""},
    {"Next track", "xstnext", ""},
    {"Previous track", "xstprev", ""},
    {"Open file", "xstopenfile", ""},
    {"Open url", "xstopenurl", ""},
};

// One text the catalogue must write, with its terminator, and where.
struct Slot {
  // Used only in failure messages, to say which text a wrong byte belongs to.
  std::string field;
  size_t offset;
  std::string bytes;
};

std::string WithNul(const char* text) { return std::string(text) + std::string(1, '\0'); }

// The count is compared as four raw bytes in the machine's own byte order, since the record is
// checked as a plain byte image.
std::string CountBytes(int32_t count) {
  char bytes[4];
  std::memcpy(bytes, &count, 4);
  return std::string(bytes, 4);
}

std::vector<Slot> ExpectedCommandSlots() {
  // The 14 is a literal, so adding or removing a row means changing it here and in
  // ListsNeitherXlconfigNorSlashes as well.
  std::vector<Slot> slots = {{"count", 0, CountBytes(14)}};
  for (size_t i = 0; i < sizeof kExpectedRows / sizeof kExpectedRows[0]; ++i) {
    const std::string row = "row " + std::to_string(i) + " ";
    // Each column starts where the one before it ends: 4 + 50 * 128 = 6404, and 6404 + 50 * 128 =
    // 12804. Row 1 therefore has its description at 132, its command at 6532 and its hint at
    // 13060.
    slots.push_back({row + "description", 4 + 128 * i, WithNul(kExpectedRows[i].description)});
    slots.push_back({row + "command", 6404 + 128 * i, WithNul(kExpectedRows[i].command)});
    slots.push_back({row + "parameterHint", 12804 + 256 * i, WithNul(kExpectedRows[i].hint)});
  }
  return slots;
}

std::vector<Slot> ExpectedTagSlots() {
  return {
      {"count", 0, CountBytes(1)},
      {"description", 4, WithNul("Advertise Tag (leave <text> empty for standard msg)")},
      {"tag", 6404, WithNul("(!XSONG<text>)")},
  };
}

// Every byte of buffer is the fill, except the expected slots; names the first difference.
void CheckImage(const std::string& what, const std::vector<char>& buffer, char fill,
                const std::vector<Slot>& slots) {
  // The expected image starts as pure fill and the slots are laid over it, so the bytes behind a
  // text's NUL, and the slots that are not used, must still hold the fill.
  std::vector<char> expected(buffer.size(), fill);
  std::vector<std::string> owner(buffer.size(), "untouched byte");
  for (const Slot& s : slots) {
    // Nothing checks the bounds here: each slot must end inside buffer, and where two slots
    // overlap the later one wins.
    std::memcpy(expected.data() + s.offset, s.bytes.data(), s.bytes.size());
    for (size_t i = 0; i < s.bytes.size(); ++i) owner[s.offset + i] = s.field;
  }
  int reported = 0;
  // Stops after five differences, as one shifted column would otherwise report thousands of bytes.
  for (size_t i = 0; i < buffer.size() && reported < 5; ++i) {
    if (buffer[i] != expected[i]) {
      // The index is printed before std::hex and so stays decimal. The mask keeps a negative char
      // from printing as 0xffffffXX.
      ADD_FAILURE() << what << ": byte " << i << " (" << owner[i] << ") expected 0x" << std::hex
                    << (static_cast<unsigned>(expected[i]) & 0xFF) << ", got 0x"
                    << (static_cast<unsigned>(buffer[i]) & 0xFF);
      ++reported;
    }
  }
}

class PublishInfoTest : public PluginTest {};

TEST_F(PublishInfoTest, WritesExactlyTheCatalogueBytes) {
  // A stray write of the fill's own value goes unseen, so one fill is not enough: a missing NUL is
  // hidden by the '\0' fill but shows under 'x'.
  for (char fill : {fixture::kSentinel, '\0', 'x'}) {
    const std::string label = "fill 0x" + std::to_string(static_cast<unsigned>(fill) & 0xFF);
    std::vector<char> name(kNameBytes, fill), commands(kListBytes, fill), tags(kListBytes, fill);
    EXPECT_EQ(PublishInfo(name.data(), commands.data(), tags.data()), 1) << label;
    CheckImage(label + ", name", name, fill,
               {{"name", 0, WithNul("SongTicker v2.0 by Tarnwick && Pellomarn")}});
    CheckImage(label + ", command list", commands, fill, ExpectedCommandSlots());
    CheckImage(label + ", tag list", tags, fill, ExpectedTagSlots());
  }
}

TEST_F(PublishInfoTest, NameIs41BytesWithBothAmpersands) {
  std::vector<char> name(kNameBytes, fixture::kSentinel), commands(kListBytes), tags(kListBytes);
  PublishInfo(name.data(), commands.data(), tags.data());
  // The search is bounded by the buffer, and the assertion after it stops the test before strstr
  // could run past an unterminated name.
  const void* end = std::memchr(name.data(), '\0', name.size());
  ASSERT_NE(end, nullptr) << "the name has no terminator";
  EXPECT_EQ(static_cast<const char*>(end) - name.data(), 40) << "name length without the NUL";
  EXPECT_NE(std::strstr(name.data(), "&&"), nullptr) << "the name needs two ampersands";
}

TEST_F(PublishInfoTest, ListsNeitherXlconfigNorSlashes) {
  std::vector<char> name(kNameBytes), commands(kListBytes, fixture::kSentinel), tags(kListBytes);
  PublishInfo(name.data(), commands.data(), tags.data());
  int32_t count = 0;
  std::memcpy(&count, commands.data(), 4);
  // Fatal because count bounds the loop below; a wrong value could lead the reads out of the list.
  ASSERT_EQ(count, 14);
  for (int32_t i = 0; i < count; ++i) {
    const char* command = commands.data() + 6404 + 128 * i;
    EXPECT_NE(command[0], '/') << "row " << i << " lists the command with its slash";
    EXPECT_NE(std::string(command), "xlconfig") << "row " << i << " lists xlconfig";
  }
}

TEST_F(PublishInfoTest, ReadsAndChangesNothingOfThePluginState) {
  fixture::FakeMessenger messenger;
  messenger.name = u"Alice";
  StartPlugin(&messenger);
  // The snapshot is taken after StartPlugin, so it holds a started plug-in's state, and the
  // comparison covers the whole record byte by byte.
  std::vector<char> before(sizeof PluginState);
  std::memcpy(before.data(), &PluginState, sizeof PluginState);
  std::vector<char> name(kNameBytes), commands(kListBytes), tags(kListBytes);
  PublishInfo(name.data(), commands.data(), tags.data());
  EXPECT_EQ(std::memcmp(before.data(), &PluginState, sizeof PluginState), 0)
      << "PublishInfo changed PluginState";
}

}  // namespace
