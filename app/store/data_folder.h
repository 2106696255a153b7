#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

// Where the stored documents lie: the per-user application-support folder joined by the
// app id. Every file carries ".json" twice (cars.json.json): existing folders hold them so.
struct DataFolder {
    QString folderName;
    std::optional<QString> cachedDirectory;
    // Documents whose file holds what this run could not read whole: before the file is
    // first replaced, its bytes are kept under another name (keepDocumentAside).
    QSet<QString> keepBeforeReplacing;
    // Store name -> the path its unreadable bytes were kept under.
    QHash<QString, QString> keptFiles;
};

// A stored document may be at most this long in UTF-8, written or read.
inline constexpr qsizetype maxDocumentLength = 8388608;

// A failure of the program's own state ("document too large").
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The name unchanged when it matches the store-name rule; throws std::invalid_argument
// naming "name" and the value otherwise.
QString checkStoreName(const QString &name);
DataFolder createDataFolder(const QString &appId);

// Replaces the platform's application-support folder (tests); an empty path restores it.
void setDataRootOverride(const QString &path);

// The folder's directory, created with its parents on first use and cached after the
// first success.
QCoro::Task<QString> dataDirectory(DataFolder &folder);
// The path of the document named by storeName (a checked name ending in ".json").
QCoro::Task<QString> documentFile(DataFolder &folder, QString storeName);

// Writes the document atomically: the bytes go to "<file>.tmp", are flushed to the disk
// and renamed over the old file. Throws StateError "document too large", an argument error
// for a bad name, or std::runtime_error with the file error.
QCoro::Task<> writeDocument(DataFolder &folder, QString storeName, QString text);
QCoro::Task<> writeDocumentBytes(DataFolder &folder, QString storeName, QByteArray utf8);

// Keeps the document's present file under a name beside it that no file has yet
// ("<file>.unreadable-<yyyyMMdd-HHmmss>"), as a hard link where the file system has them
// and as a flushed copy otherwise; a kept file with the same bytes is reused instead of
// making another. Records the kept path in keptFiles and returns it; nothing when there
// is no file. Throws std::runtime_error when the file cannot be kept.
QCoro::Task<std::optional<QString>> keepDocumentAside(DataFolder &folder, QString storeName);

// A document's file as found: absent (no file, or an empty one), there but not readable
// (or over the limit), or its bytes. Synchronous, for workers that read many at once.
struct DocumentFile {
    enum class State { absent, unreadable, tooLarge, read };
    State state = State::absent;
    QByteArray bytes;
};
DocumentFile readDocumentFile(const QString &path);

// The document's bytes; nothing when the name is bad, the file is missing, unreadable or
// longer than the limit. Never throws.
QCoro::Task<std::optional<QByteArray>> readDocumentBytes(DataFolder &folder, QString storeName);
// The same decoded as strict UTF-8 (a byte-order mark stays in the text); nothing on
// malformed UTF-8. Never throws.
QCoro::Task<std::optional<QString>> readDocumentText(DataFolder &folder, QString storeName);
