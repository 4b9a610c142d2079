// What only the fuzz targets need on top of the shared test support (tests/support): inputs
// cut into parts and read as numbers or player kinds, and contract checks that stop the run
// with the case described.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/song_info.h"

namespace fuzz {

// Stops the run as a finding when ok is false: prints the case and what came, then aborts,
// which libFuzzer reports with the input that caused it.
void Require(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The input cut at its NUL bytes: the host hands the plug-in NUL-terminated texts, so one
// input carries several texts. Missing parts are empty; the last part takes the rest.
std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t partCount);

// A signed 32-bit number from decimal text (wrapping, so any text gives some number).
int32_t ParseNumber(const std::string& text);

// text with every from replaced by to (a playlist's "@/" by the scratch folder).
std::string Replace(std::string text, const std::string& from, const std::string& to);

// Whether text begins with prefix (whole: is prefix), letters A to Z in any case, as the
// plug-in compares its command words and its tag; prefix is in lower case.
bool StartsWithWord(const std::string& text, const char* prefix, bool whole);

// The player kind a part names by its first byte modulo 3: '1' Winamp 2.x, '2' Winamp 3.x,
// '3' MusicMatch Jukebox; an empty part is Winamp 3.x.
PlayerKind PlayerKindOf(const std::string& part);

}  // namespace fuzz
