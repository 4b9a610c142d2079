/*
 * Calls PublishInfo once on three sentinel-filled buffers, prints what they then hold and, when a
 * directory is given, writes the same bytes to files. The two lists are read by the fixed offsets
 * and slot sizes of the header, with the count at their start deciding how many rows are shown.
 */
#include "songticker-host/catalogue.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "songticker-host/host_output.h"

namespace {

// The text at the start of a slot, up to its terminator; a slot without one is shown
// whole and marked.
std::string SlotText(const std::vector<unsigned char>& bytes, int offset, int width) {
  const char* start = reinterpret_cast<const char*>(bytes.data()) + offset;
  const void* end = std::memchr(start, '\0', static_cast<size_t>(width));
  if (end == nullptr) return ReadableText(std::string(start, static_cast<size_t>(width))) + "...";
  return ReadableText(std::string(start, static_cast<const char*>(end)));
}

// A list the plug-in left alone reads as 0xABABABAB, which is negative as int32_t (-1414812757),
// so the row loops print nothing for it.
int32_t CountOf(const std::vector<unsigned char>& bytes) {
  int32_t count;
  std::memcpy(&count, bytes.data(), sizeof count);
  return count;
}

bool Dump(const char* directory, const char* name, const std::vector<unsigned char>& bytes) {
  std::string path = std::string(directory) + "\\" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "songticker-host: cannot write %s\n", path.c_str());
    return false;
  }
  bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose writes out what is still buffered, so its result counts too. It stands first so that
  // the file is closed even after a short write.
  return std::fclose(file) == 0 && whole;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool PublishCatalogue(const PluginExports& plugin, const char* dumpDirectory) {
  if (plugin.publishInfo == nullptr) {
    EmitLine("error", "the plug-in does not export PublishInfo");
    return false;
  }
  std::vector<unsigned char> name(kNameBufferBytes, kSentinel);
  std::vector<unsigned char> commands(kInfoListBytes, kSentinel);
  std::vector<unsigned char> tags(kInfoListBytes, kSentinel);
  int result =
      plugin.publishInfo(reinterpret_cast<char*>(name.data()), commands.data(), tags.data());
  EmitLine("publish", std::to_string(result));
  EmitLine("name", Quoted(SlotText(name, 0, kNameBufferBytes)));

  int32_t commandCount = CountOf(commands);
  EmitLine("commands", std::to_string(commandCount));
  // The count above is printed as given, but rows stop at kInfoRows to stay inside the buffer: a
  // count of 60 lists rows 0 to 49. Row 2 has its command at 6404 + 2 * 128 = 6660 and its hint at
  // 12804 + 2 * 256 = 13316.
  for (int32_t row = 0; row < commandCount && row < kInfoRows; ++row) {
    EmitLine("command",
             std::to_string(row) + " description=" +
                 Quoted(SlotText(commands, kDescriptionOffset + kShortSlot * row, kShortSlot)) +
                 " command=" +
                 Quoted(SlotText(commands, kCommandOffset + kShortSlot * row, kShortSlot)) +
                 " hint=" + Quoted(SlotText(commands, kHintOffset + kHintSlot * row, kHintSlot)));
  }
  int32_t tagCount = CountOf(tags);
  EmitLine("tags", std::to_string(tagCount));
  for (int32_t row = 0; row < tagCount && row < kInfoRows; ++row) {
    EmitLine("tag",
             std::to_string(row) + " description=" +
                 Quoted(SlotText(tags, kDescriptionOffset + kShortSlot * row, kShortSlot)) +
                 " tag=" + Quoted(SlotText(tags, kCommandOffset + kShortSlot * row, kShortSlot)));
  }
  if (dumpDirectory == nullptr) return true;
  // The first dump that fails ends the chain, and the files after it are not written.
  return Dump(dumpDirectory, "name.bin", name) && Dump(dumpDirectory, "commands.bin", commands) &&
         Dump(dumpDirectory, "tags.bin", tags);
}
