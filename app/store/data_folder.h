#pragma once

#include "model/fresh_memory.h"
#include "model/scoped_override.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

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

// Puts the data folders under the path instead of the platform's application-support
// folder while the scope lives (tests, benchmarks); an empty path means the platform's.
class DataRootScope : ScopedOverride<QString> {
public:
    explicit DataRootScope(QString path);
};

// The folder's directory, created with its parents on first use and cached after the
// first success.
QCoro::Task<QString> dataDirectory(DataFolder &folder);
// The path of the document named by storeName (a checked name ending in ".json").
QCoro::Task<QString> documentFile(DataFolder &folder, QString storeName);

// Writes the document atomically: the bytes go to "<file>.tmp", are flushed to the disk
// and renamed over the old file, on a worker thread. Throws StateError "document too
// large", an argument error for a bad name, or std::runtime_error with the file error.
// One document is written by one writer at a time (DocumentWriteQueue sees to it).
QCoro::Task<> writeDocument(DataFolder &folder, QString storeName, QString text);
QCoro::Task<> writeDocumentBytes(DataFolder &folder, QString storeName, QByteArray utf8);

// How one document's file is replaced, settled on the folder's thread so that the file
// work can run on a worker, which never touches the folder.
struct DocumentTarget {
    QString storeName;
    QString path;
    // The present file is kept aside before it is replaced (DataFolder::keepBeforeReplacing).
    bool keepFirst = false;
};
// Throws an argument error for a bad name, std::runtime_error when there is no folder.
QCoro::Task<DocumentTarget> documentTarget(DataFolder &folder, QString storeName);

// The new content of one document, written on any thread to "<file>.tmp" (or "<file>" and
// another suffix) piece by piece and put in place by commit(). Without a commit the
// temporary file is removed again.
class DocumentFileWriter {
public:
    // Creates the temporary file, owner-read-write, after removing whatever stood at its
    // name (a link is not followed); throws std::runtime_error, also when a folder that is
    // not empty stands there.
    explicit DocumentFileWriter(DocumentTarget target, QString suffix = QStringLiteral(".tmp"));
    ~DocumentFileWriter();
    DocumentFileWriter(const DocumentFileWriter &) = delete;
    DocumentFileWriter &operator=(const DocumentFileWriter &) = delete;

    // Throws StateError "document too large" before the document would pass the limit, or
    // std::runtime_error with the file error.
    void write(std::string_view utf8);
    // Flushes the bytes to the disk and closes the temporary file; commit() does it too.
    // Throws std::runtime_error.
    void flush();
    // Flushes the bytes to the disk, keeps the present file aside when the target asks and
    // renames over it. keptPath is set once the old file is kept, even when the rename then
    // fails. Throws std::runtime_error.
    void commit(std::optional<QString> &keptPath);

private:
    DocumentTarget m_target;
    QString m_tmpPath;
    QFile m_file;
    qint64 m_written = 0;
    bool m_committed = false;
};

// A restore replaces several documents as one. Each new document is first staged beside
// its file as "<file>.restore" and flushed; then the commit marker is made, and only then
// are the staged files renamed over the old ones and the marker removed. A run killed on
// the way leaves staged files; the next load rolls them forward when the marker is there
// and drops them when it is not, so the folder holds either the old or the new documents.
inline constexpr QLatin1String restoreStagedSuffix(".restore");
inline constexpr QLatin1String restoreCommitMarker("restore.commit");
// The marker names each staged file with the length and SHA-256 of what was staged.
struct StagedFile {
    QString name; // in the folder: "cars.json.json.restore"
    qint64 size = 0;
    QByteArray sha256;
};
StagedFile stagedFile(const QString &stagedPath, const QByteArray &bytes);
// Makes the marker in the directory, flushed to the disk; throws std::runtime_error.
void writeRestoreCommitMarker(const QString &directory, const QList<StagedFile> &staged);
void removeRestoreCommitMarker(const QString &directory);
// Whether staged bytes read as the document of that store name ("cars.json").
using StagedDocumentCheck = std::function<bool(const QString &storeName, const QByteArray &bytes)>;
// Completes or undoes a restore a kill interrupted (see above). The staged files are rolled
// forward only when every one the marker names is there as staged (a regular file with
// those bytes, reading as its document) or already in place; otherwise they are dropped
// and the documents stay as they are. A marker of older builds is empty: then the staged
// files found are the set, and each must read as its document. Never throws: what cannot
// be done is logged and left for the next start.
void settleInterruptedRestore(const QString &directory, const StagedDocumentCheck &readsAsDocument);

// What replacing a file did: where its old bytes were kept, and the failure that stopped it.
struct DocumentReplacement {
    std::optional<QString> keptPath;
    std::exception_ptr error;
};
// Back on the folder's thread: records the kept file, then throws the failure, if any.
void finishReplacement(DataFolder &folder, const DocumentTarget &target, const DocumentReplacement &replacement);

// Keeps the document's present file under a name beside it that no file has yet
// ("<file>.unreadable-<yyyyMMdd-HHmmss>"), as a hard link where the file system has them
// and as a flushed copy otherwise; a file over the size limit is never read: where it
// cannot be linked it is moved to that name. A kept file that is the same file, or holds
// the same bytes (a file within the limit), is reused instead of making another. Works on
// a worker. Records the kept path in keptFiles and returns it; nothing when there is no
// file. Throws std::runtime_error when the file cannot be kept.
QCoro::Task<std::optional<QString>> keepDocumentAside(DataFolder &folder, QString storeName);

// A document's file as found: absent (no file, or an empty one), there but not readable
// (or over the limit, of which no more than the limit is read), or its bytes. Synchronous, for workers that read many at once.
// Given room, the bytes are read into it and only look at it, so they last no longer
// than it does (for a reader done with them at once: the load reads 30 MB so).
struct DocumentFile {
    enum class State { absent, unreadable, tooLarge, read };
    State state = State::absent;
    QByteArray bytes;
};
DocumentFile readDocumentFile(const QString &path, FreshMemory *room = nullptr);

// The document's bytes; nothing when the name is bad, the file is missing, unreadable or
// longer than the limit. Never throws.
QCoro::Task<std::optional<QByteArray>> readDocumentBytes(DataFolder &folder, QString storeName);
// The same decoded as strict UTF-8 (a byte-order mark stays in the text); nothing on
// malformed UTF-8. Never throws.
QCoro::Task<std::optional<QString>> readDocumentText(DataFolder &folder, QString storeName);
