#include "tests/support/text_helpers.h"

#include <cstring>

namespace fixture {

std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

void StoreText(char* field, size_t width, const std::string& text) {
  if (width == 0) return;
  size_t length = std::strlen(text.c_str());
  if (length > width - 1) length = width - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

std::string Visible(const std::string& text, size_t shown) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  size_t count = text.size() < shown ? text.size() : shown;
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (count < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Show(const std::string& text) { return "\"" + Visible(text, 200) + "\""; }

}  // namespace fixture
