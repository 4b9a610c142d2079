// The fake player keeps its song names as UTF-16, as Winamp 5.x does, so that a name in any
// script is kept whole; these give the forms it shows and answers.
#pragma once

#include <windows.h>

#include <string>

// In the ANSI code page, as WideCharToMultiByte gives it by default: a character the code
// page lacks becomes its nearest letter where the code page has one, else '?'. That is the
// lossy form an ANSI caption, a 211/212 answer and winamp.m3u carry.
std::string AnsiText(const std::wstring& text);

// In UTF-8, without a byte-order mark.
std::string Utf8Text(const std::wstring& text);

// bytes in codePage (CP_ACP or CP_UTF8) as UTF-16. A byte sequence that is not UTF-8
// becomes U+FFFD.
std::wstring WideText(const std::string& bytes, UINT codePage);
