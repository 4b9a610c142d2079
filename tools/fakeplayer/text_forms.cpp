/*
 * Converts text between UTF-16 and a code page by calling the Windows conversion twice, first to
 * measure and then to fill a string of that size.
 */
#include "fakeplayer/text_forms.h"

namespace {

// Empty text returns early because the API rejects a length of 0. The explicit length means no
// terminating null is counted or written, and embedded nulls survive.
std::string Narrow(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  int length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, &out[0], size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string AnsiText(const std::wstring& text) { return Narrow(text, CP_ACP); }

std::string Utf8Text(const std::wstring& text) { return Narrow(text, CP_UTF8); }

std::wstring WideText(const std::string& bytes, UINT codePage) {
  if (bytes.empty()) return std::wstring();
  int length = static_cast<int>(bytes.size());
  int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, &out[0], size);
  return out;
}
