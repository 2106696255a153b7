#pragma once

#include <string>

// The most UTF-16 units of one text that wideToUtf8 converts.
inline constexpr int longestConvertedText = 32767;

// UTF-8 of a zero-terminated UTF-16 text, cut to its first longestConvertedText units
// (never inside a surrogate pair). Empty for no text and for invalid UTF-16.
std::string wideToUtf8(const wchar_t *text);
