// Texts that test cases build as inputs, and texts as failure messages show them.
#pragma once

#include <cstddef>
#include <string>

namespace fixture {

// The first size bytes at text, NUL bytes and all.
std::string Bytes(const char* text, size_t size);
// piece, times times over.
std::string Repeat(const std::string& piece, size_t times);
// Puts text (up to its first NUL) into a field of width bytes, cut to width - 1 characters
// and terminated: how a case stores a template or a name in PluginState.
void StoreText(char* field, size_t width, const std::string& text);

// The text with every byte outside printable ASCII as \xNN and a backslash doubled, so that
// two texts that differ never look the same; past shown bytes it is cut and its length given.
std::string Visible(const std::string& text, size_t shown = std::string::npos);
// Visible in quotes, cut after 200 bytes: for a text that may be long.
std::string Show(const std::string& text);

}  // namespace fixture
