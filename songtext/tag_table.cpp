#include "songtext/tag_table.h"

#include "plugin/bounded_text.h"

namespace {

// Tried in this order: "%%" first, so "%%artist" is the text "%artist".
const TagRow kTagTable[] = {
    {"%%", 2, TagPercent},         {"%artist", 7, TagArtist},     {"%title", 6, TagTitle},
    {"%length", 7, TagLength},     {"%songname", 9, TagSongName}, {"%khz", 4, TagSampleRate},
    {"%kbit", 5, TagBitrate},      {"%elapsed", 8, TagElapsed},   {"%filename", 9, TagFileName},
    {"%basename", 9, TagBaseName}, {"%fsize", 6, TagFileSize},
};

}  // namespace

const TagRow* FindTag(const char* candidate, size_t candidateLength) {
  for (const TagRow& row : kTagTable)
    if (candidateLength >= row.length && SameLettersIgnoringCase(candidate, row.name, row.length))
      return &row;
  return nullptr;
}
