/*
 * Converts zero-terminated UTF-16 to UTF-8, stopping at a fixed unit limit and at a whole
 * surrogate pair. Invalid input yields an empty string rather than replacement characters.
 */
#include "utf8.h"

#include <windows.h>

namespace {
bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
} // namespace

std::string wideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    int length = 0;
    while (length < longestConvertedText && text[length] != L'\0')
        ++length;
    // A pair cut in half would make the whole text invalid: the cut goes before it.
    if (length == longestConvertedText && isHighSurrogate(text[length - 1]) && isLowSurrogate(text[length]))
        --length;
    // An empty text gives 0 bytes and so an empty result. With the cut, a high surrogate at index
    // 32766 followed by its low half leaves 32766 units.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), bytes, nullptr, nullptr) == 0)
        return {};
    return result;
}
