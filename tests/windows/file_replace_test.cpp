/*
 * Tests replaceFileRetrying, which moves a freshly written .tmp file over a document and returns
 * error text, empty on success. Each case gets its own temporary folder holding both files through
 * Documents, then checks the returned text, the time taken and what each file holds afterwards. A
 * handle that shares reading and writing but not deletion makes the replace wait; the cases expect
 * success once that handle closes, a named failure after the given patience with both files left
 * intact, and an immediate failure for any other error.
 */
#include "check.h"

#include "store/windows_file_replace.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace {
// GetTempFileNameW creates an empty file under a unique name; deleting it and making a directory
// of that name gives a folder no other run uses.
std::wstring temporaryFolder()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    GetTempFileNameW(folder, L"rpl", 0, path);
    DeleteFileW(path);
    CreateDirectoryW(path, nullptr);
    return path;
}

void writeText(const std::wstring &path, const std::string &text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string readText(const std::wstring &path)
{
    // Every share flag is given, so the read works even while a test holds the document open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    char buffer[256];
    DWORD read = 0;
    // One read of at most 256 bytes suffices for the short texts these tests write.
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// The old document as a virus scanner or a backup tool holds it: open, sharing reading
// and writing but not its removal.
HANDLE holdOpen(const std::wstring &path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

struct Documents {
    std::wstring folder = temporaryFolder();
    std::wstring document = folder + L"\\cars.json";
    std::wstring written = document + L".tmp";
    Documents()
    {
        writeText(document, "old document");
        writeText(written, "new document");
    }
    // Both files are deleted before the folder, since RemoveDirectoryW removes only an empty
    // directory.
    ~Documents()
    {
        DeleteFileW(document.c_str());
        DeleteFileW(written.c_str());
        RemoveDirectoryW(folder.c_str());
    }
};

using Clock = std::chrono::steady_clock;
} // namespace

TEST_CASE(replaceTakesTheWrittenFileInOneStep)
{
    const Documents files;
    CHECK_EQ(replaceFileRetrying(files.written, files.document), std::string());
    CHECK_EQ(readText(files.document), std::string("new document"));
    // The written file is gone afterwards, so it was moved over the document, not copied.
    CHECK_EQ(GetFileAttributesW(files.written.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_CASE(replaceWaitsForAProgramThatHoldsTheOldFile)
{
    const Documents files;
    HANDLE held = holdOpen(files.document);
    CHECK(held != INVALID_HANDLE_VALUE);
    // The holding handle is closed from another thread after 300 ms, while the main thread is
    // still inside replaceFileRetrying.
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    const std::string error = replaceFileRetrying(files.written, files.document);
    release.join();
    CHECK_EQ(error, std::string());
    CHECK_EQ(readText(files.document), std::string("new document"));
}

TEST_CASE(replaceGivesUpAfterItsPatienceAndLeavesBothFilesWhole)
{
    const Documents files;
    HANDLE held = holdOpen(files.document);
    CHECK(held != INVALID_HANDLE_VALUE);
    const auto start = Clock::now();
    // The 400 ms patience must be waited out in full; the 3000 ms bound below leaves room for a
    // slow machine without letting the wait run on unchecked.
    const std::string error = replaceFileRetrying(files.written, files.document, std::chrono::milliseconds(400));
    const auto waited = Clock::now() - start;
    CloseHandle(held);
    CHECK(error.find("another program has the file open") != std::string::npos);
    CHECK(waited >= std::chrono::milliseconds(400));
    CHECK(waited < std::chrono::milliseconds(3000));
    CHECK_EQ(readText(files.document), std::string("old document"));
    CHECK_EQ(readText(files.written), std::string("new document"));
}

TEST_CASE(replaceReportsOtherFailuresAtOnce)
{
    const Documents files;
    const auto start = Clock::now();
    // A missing source file is no sharing conflict, so the call must fail at once, well under 200
    // ms, with no mention of another program.
    const std::string error = replaceFileRetrying(files.folder + L"\\missing.tmp", files.document);
    CHECK(!error.empty());
    CHECK(error.find("another program") == std::string::npos);
    CHECK(Clock::now() - start < std::chrono::milliseconds(200));
    CHECK_EQ(readText(files.document), std::string("old document"));
}
