/*
 * Cuts one raw input into the texts, numbers and player kinds of a case, and gives the checks
 * their common way to stop the run. The parsers keep no state between calls, so equal bytes give
 * an equal case.
 */
#include "fuzz/support/fuzz_support.h"

#include <cstdarg>
#include <cstring>

#include "tests/support/setup_failure.h"

namespace fuzz {

void Require(bool ok, const char* format, ...) {
  if (ok) return;
  va_list args;
  va_start(args, format);
  fixture::StopRun("contract broken", format, args);
}

std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t partCount) {
  std::vector<std::string> parts(partCount);
  const char* text = reinterpret_cast<const char*>(data);
  size_t at = 0;
  // A part that ends without a NUL moves at to size + 1, which ends the loop: "a\0b" cut in 4
  // gives "a", "b" and two empty parts.
  for (size_t i = 0; i < partCount && at <= size; ++i) {
    if (i + 1 == partCount) {
      parts[i].assign(text + at, size - at);
      break;
    }
    const void* end = std::memchr(text + at, '\0', size - at);
    size_t length =
        end ? static_cast<size_t>(static_cast<const char*>(end) - (text + at)) : size - at;
    parts[i].assign(text + at, length);
    at += length + 1;
  }
  return parts;
}

int32_t ParseNumber(const std::string& text) {
  // Unsigned, because signed overflow would be undefined: "4294967295" comes out as -1.
  uint32_t value = 0;
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a to that contains from is not replaced again;
  // from must not be empty, or the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool StartsWithWord(const std::string& text, const char* prefix, bool whole) {
  size_t length = std::strlen(prefix);
  if (text.size() < length || (whole && text.size() != length)) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

PlayerKind PlayerKindOf(const std::string& part) {
  static const PlayerKind kKinds[] = {PlayerKindMusicMatch, PlayerKindWinamp2, PlayerKindWinamp3};
  // Unsigned keeps bytes above 0x7F from giving a negative index; '2' is 50, and 50 % 3 = 2.
  unsigned char c = part.empty() ? '2' : static_cast<unsigned char>(part[0]);
  return kKinds[c % 3];
}

}  // namespace fuzz
