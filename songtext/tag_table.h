#pragma once

#include <cstddef>

// What a tag is replaced by.
enum TagText {
  TagPercent,  // one '%': template text, not a song field
  TagArtist,
  TagTitle,
  TagLength,
  TagSongName,  // artist, " - ", title
  TagSampleRate,
  TagBitrate,
  TagElapsed,
  TagFileName,
  TagBaseName,
  TagFileSize,
};

struct TagRow {
  const char* name;  // with its '%'
  size_t length;
  TagText text;
};

// The first row, in table order, whose name begins the candidate (the text from a '%' up
// to the next space, candidateLength characters), letters A to Z in any case; null when
// none does.
const TagRow* FindTag(const char* candidate, size_t candidateLength);
