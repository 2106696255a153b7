#pragma once

// Windows only, and free of Qt so that the Windows host's tests build it too.

#include <chrono>
#include <string>

// Puts the file `from` in place of `to` in one step (MoveFileExW, replacing the old file,
// written through to the disk). Another program that holds the old file open (an indexer,
// a virus scanner, a backup tool) makes the replace fail for a moment: it is tried again
// until `patience` has passed. Empty on success, else the reason in English (UTF-8); then
// both files are as they were.
std::string replaceFileRetrying(const std::wstring &from, const std::wstring &to,
                                std::chrono::milliseconds patience = std::chrono::milliseconds(2000));
