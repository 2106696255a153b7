/*
 * Replaces a file by moving another over it. It retries with growing pauses while the error points
 * to another program holding the file, and turns every other Windows error into English UTF-8
 * text.
 */
#include "store/windows_file_replace.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {
// What another program holding the file gives; worth waiting for.
bool heldByAnotherProgram(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    // The system allocates the buffer, which is freed with LocalFree below.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring wide = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    // Trailing line breaks, spaces and full stops are dropped from the system text.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty())
        return "Windows error " + std::to_string(error);
    // The first call measures the UTF-8 length; the second fills the string.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), result.data(), bytes, nullptr, nullptr);
    return result;
}
} // namespace

std::string replaceFileRetrying(const std::wstring &from, const std::wstring &to, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds pause(10);
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD error = GetLastError();
        if (!heldByAnotherProgram(error))
            return systemMessage(error);
        const auto now = std::chrono::steady_clock::now();
        // The deadline is checked only after a failed attempt, so at least one move is always
        // tried.
        if (now >= deadline)
            return "another program has the file open (for example a virus scanner, an indexer or a backup tool); "
                   "close it or wait a moment and try again";
        // A pause never runs past the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // Pauses run 10, 20, 40, 80, 160 ms, then 200 ms each; with the default 2000 ms that makes
        // about fifteen attempts.
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
}
