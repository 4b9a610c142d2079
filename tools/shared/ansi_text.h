// Command-line arguments arrive as UTF-16 (CommandLineToArgvW); the tools work in the ANSI
// code page, as the plug-in does.
#pragma once

#include <windows.h>

#include <string>

inline std::string Ansi(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}
