#include "store/data_folder.h"

#include "model/json.h"
#include "model/logging.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "store/windows_file_replace.h"

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString &dataRootOverride()
{
    static QString path;
    return path;
}

[[noreturn]] void fileError(const QString &what, const QString &path, const QString &reason)
{
    throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason).toStdString());
}

// Makes the bytes of an open file durable before it replaces the old document.
bool flushToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(HANDLE(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// So that the rename itself survives a power cut. Best effort: some file systems refuse it.
void flushDirectory([[maybe_unused]] const QString &directory)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}
// Puts `from` in place of `to` in one step. Empty on success, else the reason.
QString replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // Another program holding the old file open is waited for a moment.
    return QString::fromStdString(replaceFileRetrying(QDir::toNativeSeparators(from).toStdWString(),
                                                      QDir::toNativeSeparators(to).toStdWString()));
#else
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    return error ? QString::fromLocal8Bit(error.message().c_str()) : QString();
#endif
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// What stands at the path itself, a link not followed.
std::filesystem::file_status entryStatus(const QString &path)
{
    std::error_code error;
    return std::filesystem::symlink_status(fsPath(path), error);
}

bool entryExists(const QString &path)
{
    return std::filesystem::exists(entryStatus(path));
}

// The length of a regular file (a link not followed); nothing for anything else.
std::optional<qint64> regularFileSize(const QString &path)
{
    if (!std::filesystem::is_regular_file(entryStatus(path)))
        return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fsPath(path), error);
    if (error)
        return std::nullopt;
    return qint64(size);
}

// Two names of one file (hard links), neither followed when it is a link.
bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error);
#else
    struct stat sa, sb;
    return ::lstat(QFile::encodeName(a).constData(), &sa) == 0 && ::lstat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

// The SHA-256 of a regular file of the given size within the limit, read no further than
// that size; nothing when it cannot be read or is not that long.
std::optional<QByteArray> contentHash(const QString &path, qint64 size)
{
    if (size > maxDocumentLength || regularFileSize(path) != size)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 left = size;
    QByteArray chunk(qsizetype(std::min<qint64>(left, 1 << 20)), Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = file.read(chunk.data(), std::min<qint64>(left, chunk.size()));
        if (n <= 0)
            return std::nullopt;
        hash.addData(QByteArrayView(chunk.constData(), qsizetype(n)));
        left -= n;
    }
    char extra;
    if (file.read(&extra, 1) != 0)
        return std::nullopt; // grown meanwhile
    return hash.result();
}

// A copy that refuses to replace any file, flushed to the disk before it counts. Only for
// a regular file within the limit: no more is ever read.
bool copyNew(const QString &from, const QString &to)
{
    const std::optional<qint64> size = regularFileSize(from);
    if (!size || *size > maxDocumentLength)
        return false;
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return false;
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        copied += chunk.size();
        if (chunk.isEmpty() || copied > maxDocumentLength || out.write(chunk) != chunk.size()) {
            out.remove();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !flushToDisk(out)) {
        out.remove();
        return false;
    }
    return true;
}

// The kept file beside the document that holds its present bytes: another name of the
// same file, or a regular file of the same size and content (within the limit: a larger
// one is recognised by its name only). Kept files are never opened unless regular.
std::optional<QString> existingKeptCopy(const QString &path, const QDir &directory, const QString &prefix)
{
    const std::optional<qint64> size = regularFileSize(path);
    std::optional<std::optional<QByteArray>> hash; // of the document, once asked for
    const QFileInfoList kept = directory.entryInfoList({prefix + QLatin1Char('*')},
                                                       QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QFileInfo &candidate : kept) {
        const QString keptPath = candidate.absoluteFilePath();
        if (sameFile(path, keptPath))
            return keptPath;
        if (!size || *size > maxDocumentLength || regularFileSize(keptPath) != size)
            continue;
        if (!hash)
            hash = contentHash(path, *size);
        if (*hash && contentHash(keptPath, *size) == **hash)
            return keptPath;
    }
    return std::nullopt;
}

// Keeps the file's bytes under "<path>.unreadable-<time>" (never replacing a file) and
// returns that path; a kept file with the same bytes is returned instead. A hard link
// where the file system has them; else a copy, or for a file over the limit, which is
// never read, the file itself moved to that name.
QString keepFileAside(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    const QDir directory = info.absoluteDir();
    if (const std::optional<QString> kept = existingKeptCopy(path, directory, prefix))
        return *kept;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = directory.absoluteFilePath(
            prefix + stamp + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)));
        if (entryExists(candidate))
            continue;
        std::error_code error;
        std::filesystem::create_hard_link(fsPath(path), fsPath(candidate), error);
        bool kept = !error || copyNew(path, candidate);
        if (!kept && regularFileSize(path).value_or(0) > maxDocumentLength && !entryExists(candidate)) {
            std::error_code moveError;
            std::filesystem::rename(fsPath(path), fsPath(candidate), moveError);
            kept = !moveError;
        }
        if (kept) {
            flushDirectory(directory.absolutePath());
            return candidate;
        }
        if (entryExists(candidate))
            continue; // taken meanwhile
        fileError(QStringLiteral("Cannot keep a copy of"), path, QString::fromLocal8Bit(error.message().c_str()));
    }
    fileError(QStringLiteral("Cannot keep a copy of"), path, QStringLiteral("no free name"));
}

// Clears the name a new file is made under: whatever stands there (a file left by a crash,
// a link, dangling or not, a pipe, an empty folder) goes, a link without being followed.
// A folder with something in it is not ours to empty: the write fails naming it.
void clearFileName(const QString &path)
{
    const std::filesystem::file_status status = entryStatus(path);
    if (!std::filesystem::exists(status))
        return;
    std::error_code error;
    std::filesystem::remove(fsPath(path), error);
    if (error && std::filesystem::is_directory(status))
        fileError(QStringLiteral("Cannot write"), path, QStringLiteral("a folder that is not empty is in the way"));
    if (error)
        fileError(QStringLiteral("Cannot write"), path, QString::fromLocal8Bit(error.message().c_str()));
}

#ifndef Q_OS_WIN
// Group or others may read or write the file or folder (a link not followed).
bool openToOthers(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) != 0;
}
#endif
} // namespace

QString checkStoreName(const QString &name)
{
    // Anchored at the very end: "$" alone would let a name end in a line break.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9._-]{0,63}")));
    if (!rule.match(name).hasMatch() || name.contains(QStringLiteral("..")))
        throw std::invalid_argument("Invalid argument (name): \"" + name.toStdString() + "\"");
    return name;
}

DataFolder createDataFolder(const QString &appId)
{
    return DataFolder{checkStoreName(appId), std::nullopt};
}

DataRootScope::DataRootScope(QString path) : ScopedOverride(dataRootOverride(), std::move(path)) {}

QCoro::Task<QString> dataDirectory(DataFolder &folder)
{
    // A copy: QCoro's co_return of a non-const lvalue moves from it.
    if (folder.cachedDirectory)
        co_return QString(*folder.cachedDirectory);
    const QString root = dataRootOverride().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             : dataRootOverride();
    if (root.isEmpty())
        throw std::runtime_error("No application data folder on this system");
    const QString directory = QDir::cleanPath(root + QLatin1Char('/') + folder.folderName);
    // The dealer's records are nobody else's business on a shared computer.
    if (!QFileInfo(directory).isDir() && QDir().mkpath(root))
        QDir().mkdir(directory, ownerOnly | QFileDevice::ExeOwner);
    if (!QFileInfo(directory).isDir())
        fileError(QStringLiteral("Cannot create the folder"), directory, QStringLiteral("permission denied or not a folder"));
#ifndef Q_OS_WIN
    // Also a folder an older build or the user left open to others.
    const QByteArray encoded = QFile::encodeName(directory);
    struct stat st;
    if (::stat(encoded.constData(), &st) == 0 && (st.st_mode & 0777) != S_IRWXU) {
        if (::chmod(encoded.constData(), S_IRWXU) == 0)
            qCInfo(lcStore).noquote() << "Made" << directory << "readable by its owner only";
        else
            qCWarning(lcStore).noquote() << "Cannot make" << directory << "readable by its owner only";
    }
#endif
    folder.cachedDirectory = directory;
    co_return directory;
}

QCoro::Task<QString> documentFile(DataFolder &folder, QString storeName)
{
    const QString directory = co_await dataDirectory(folder);
    co_return directory + QLatin1Char('/') + checkStoreName(storeName) + QStringLiteral(".json");
}

QCoro::Task<> writeDocument(DataFolder &folder, QString storeName, QString text)
{
    co_await writeDocumentBytes(folder, std::move(storeName), text.toUtf8());
}

QCoro::Task<> writeDocumentBytes(DataFolder &folder, QString storeName, QByteArray utf8)
{
    if (utf8.size() > maxDocumentLength)
        throw StateError("document too large");
    const DocumentTarget target = co_await documentTarget(folder, std::move(storeName));
    QFuture<DocumentReplacement> written = QtConcurrent::run([target, utf8] {
        DocumentReplacement replacement;
        try {
            DocumentFileWriter file(target);
            file.write(std::string_view(utf8.constData(), size_t(utf8.size())));
            file.commit(replacement.keptPath);
        } catch (...) {
            replacement.error = std::current_exception();
        }
        return replacement;
    });
    const DocumentReplacement replacement = co_await written;
    finishReplacement(folder, target, replacement);
}

QCoro::Task<DocumentTarget> documentTarget(DataFolder &folder, QString storeName)
{
    DocumentTarget target;
    target.path = co_await documentFile(folder, storeName);
    target.keepFirst = folder.keepBeforeReplacing.contains(storeName);
    target.storeName = std::move(storeName);
    co_return target;
}

DocumentFileWriter::DocumentFileWriter(DocumentTarget target, QString suffix)
    : m_target(std::move(target)), m_tmpPath(m_target.path + suffix), m_file(m_tmpPath)
{
    // Created afresh (never through a link), readable and writable by the owner only,
    // whatever mode the present document has.
    clearFileName(m_tmpPath);
    // Unbuffered: the bytes go from the caller's memory to the file, not through a copy.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, ownerOnly))
        fileError(QStringLiteral("Cannot write"), m_tmpPath, m_file.errorString());
#ifndef Q_OS_WIN
    // The umask may have taken the owner's writing away.
    ::fchmod(m_file.handle(), S_IRUSR | S_IWUSR);
#endif
}

DocumentFileWriter::~DocumentFileWriter()
{
    if (!m_committed)
        m_file.remove();
}

void DocumentFileWriter::write(std::string_view utf8)
{
    if (m_written + qint64(utf8.size()) > maxDocumentLength)
        throw StateError("document too large");
    if (m_file.write(utf8.data(), qint64(utf8.size())) != qint64(utf8.size()))
        fileError(QStringLiteral("Cannot write"), m_tmpPath, m_file.errorString());
    m_written += qint64(utf8.size());
}

void DocumentFileWriter::flush()
{
    if (!m_file.isOpen())
        return;
    if (!flushToDisk(m_file))
        fileError(QStringLiteral("Cannot write"), m_tmpPath, m_file.errorString());
    m_file.close();
}

void DocumentFileWriter::commit(std::optional<QString> &keptPath)
{
    flush();
    const QString &path = m_target.path;
    if (m_target.keepFirst && entryExists(path))
        keptPath = keepFileAside(path);
#ifndef Q_OS_WIN
    if (openToOthers(path))
        qCInfo(lcStore).noquote() << "Made" << path << "readable by its owner only";
#endif
    if (const QString error = replaceFile(m_tmpPath, path); !error.isEmpty())
        fileError(QStringLiteral("Cannot replace"), path, error);
    m_committed = true;
    flushDirectory(QFileInfo(path).absolutePath());
}

StagedFile stagedFile(const QString &stagedPath, const QByteArray &bytes)
{
    return {QFileInfo(stagedPath).fileName(), bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

void writeRestoreCommitMarker(const QString &directory, const QList<StagedFile> &staged)
{
    // The names are checked store names: plain ASCII, nothing to escape.
    QByteArray text = R"({"staged":[)";
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (i)
            text += ',';
        text += R"({"file":")" + staged[i].name.toLatin1() + R"(","size":)" + QByteArray::number(staged[i].size)
                + R"(,"sha256":")" + staged[i].sha256.toHex() + R"("})";
    }
    text += "]}";
    const QString path = directory + QLatin1Char('/') + restoreCommitMarker;
    clearFileName(path);
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) || marker.write(text) != text.size()
        || !flushToDisk(marker)) {
        const QString reason = marker.errorString();
        marker.remove();
        fileError(QStringLiteral("Cannot write"), path, reason);
    }
    marker.close();
    flushDirectory(directory);
}

void removeRestoreCommitMarker(const QString &directory)
{
    std::error_code error;
    std::filesystem::remove(fsPath(directory + QLatin1Char('/') + restoreCommitMarker), error);
    flushDirectory(directory);
}

namespace {
// A marker is a few hundred bytes; anything much longer is not one.
constexpr qint64 maxMarkerLength = 1 << 20;

// The bytes of a staged or placed file: a regular file (a link is not one) within the limit.
std::optional<QByteArray> regularFileBytes(const QString &path)
{
    const std::optional<qint64> size = regularFileSize(path);
    if (!size || *size > maxDocumentLength)
        return std::nullopt;
    DocumentFile file = readDocumentFile(path);
    if (file.state != DocumentFile::State::read)
        return std::nullopt;
    return std::move(file.bytes);
}

// The store name of a staged file's name ("cars.json.json.restore" -> "cars.json").
std::optional<QString> stagedStoreName(const QString &fileName)
{
    const QString suffix = QStringLiteral(".json") + restoreStagedSuffix;
    if (!fileName.endsWith(suffix))
        return std::nullopt;
    const QString storeName = fileName.chopped(suffix.size());
    try {
        return checkStoreName(storeName);
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

// The staged files the marker names, when each is there as staged or already in place.
std::optional<QList<StagedFile>> namedStagedFiles(const QByteArray &markerText, QString &why)
{
    const std::optional<OrderedJson> marker = parseJson(markerText);
    const OrderedJson *list = nullptr;
    if (marker && marker->is_object())
        if (const auto it = marker->find("staged"); it != marker->end() && it->is_array())
            list = &*it;
    if (!list) {
        why = QStringLiteral("its commit marker cannot be read");
        return std::nullopt;
    }
    QList<StagedFile> named;
    for (const OrderedJson &entry : *list) {
        const auto file = entry.is_object() ? entry.find("file") : entry.end();
        const auto size = entry.is_object() ? entry.find("size") : entry.end();
        const auto hash = entry.is_object() ? entry.find("sha256") : entry.end();
        if (!entry.is_object() || file == entry.end() || !file->is_string() || size == entry.end()
            || !size->is_number_integer() || hash == entry.end() || !hash->is_string()) {
            why = QStringLiteral("its commit marker cannot be read");
            return std::nullopt;
        }
        StagedFile staged{QString::fromStdString(file->get<std::string>()), size->get<qint64>(),
                          QByteArray::fromHex(QByteArray::fromStdString(hash->get<std::string>()))};
        if (!stagedStoreName(staged.name) || staged.sha256.size() != 32) {
            why = QStringLiteral("its commit marker names other files");
            return std::nullopt;
        }
        named.append(std::move(staged));
    }
    return named;
}

bool holds(const std::optional<QByteArray> &bytes, const StagedFile &staged)
{
    return bytes && bytes->size() == staged.size
           && QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) == staged.sha256;
}

// The staged files to rename over their documents; nothing, with the reason, when the
// restore they belong to is not whole and valid.
std::optional<QStringList> stagedSetToRollForward(const QDir &folder, const QStringList &found,
                                                 const StagedDocumentCheck &readsAsDocument, QString &why)
{
    const QString markerPath = folder.filePath(QString(restoreCommitMarker));
    const std::optional<qint64> markerSize = regularFileSize(markerPath);
    if (!markerSize || *markerSize > maxMarkerLength) {
        why = QStringLiteral("its commit marker is not one");
        return std::nullopt;
    }
    const auto readsAsItsDocument = [&](const QString &name, const QByteArray &bytes) {
        const std::optional<QString> storeName = stagedStoreName(name);
        return storeName && readsAsDocument(*storeName, bytes);
    };
    QStringList roll;
    if (*markerSize == 0) {
        // Older builds: an empty marker, made once every file was staged. What is still
        // staged is the rest of the set; whether any was lost cannot be told, so each must
        // at least be a document of its kind.
        for (const QString &name : found) {
            const std::optional<QByteArray> bytes = regularFileBytes(folder.filePath(name));
            if (!bytes || !readsAsItsDocument(name, *bytes)) {
                why = QStringLiteral("%1 is not a valid document").arg(name);
                return std::nullopt;
            }
            roll.append(name);
        }
        return roll;
    }
    QFile marker(markerPath);
    if (!marker.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("its commit marker cannot be read");
        return std::nullopt;
    }
    const std::optional<QList<StagedFile>> named = namedStagedFiles(marker.read(maxMarkerLength), why);
    if (!named)
        return std::nullopt;
    for (const StagedFile &staged : *named) {
        const QString stagedPath = folder.filePath(staged.name);
        if (!entryExists(stagedPath)) {
            // Renamed before the run ended: the document holds the staged bytes.
            if (!holds(regularFileBytes(stagedPath.chopped(restoreStagedSuffix.size())), staged)) {
                why = QStringLiteral("%1 is missing").arg(staged.name);
                return std::nullopt;
            }
            continue;
        }
        const std::optional<QByteArray> bytes = regularFileBytes(stagedPath);
        if (!holds(bytes, staged) || !readsAsItsDocument(staged.name, *bytes)) {
            why = QStringLiteral("%1 is not the document that was staged").arg(staged.name);
            return std::nullopt;
        }
        if (!roll.contains(staged.name))
            roll.append(staged.name);
    }
    return roll;
}
} // namespace

void settleInterruptedRestore(const QString &directory, const StagedDocumentCheck &readsAsDocument)
{
    const QDir folder(directory);
    // Links and pipes too: anything under a staged name is looked at without following it.
    const QStringList found = folder.entryList({QStringLiteral("*.json") + restoreStagedSuffix},
                                               QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    const bool committed = entryExists(folder.filePath(QString(restoreCommitMarker)));
    if (found.isEmpty() && !committed)
        return;
    QString why;
    const std::optional<QStringList> roll =
        committed ? stagedSetToRollForward(folder, found, readsAsDocument, why) : std::optional<QStringList>();
    bool settled = true;
    for (const QString &name : found) {
        const QString from = folder.filePath(name);
        std::error_code error;
        if (!roll || !roll->contains(name)) {
            std::filesystem::remove(fsPath(from), error);
            continue;
        }
        const QString to = from.chopped(restoreStagedSuffix.size());
        if (const QString error = replaceFile(from, to); !error.isEmpty()) {
            settled = false;
            qCWarning(lcStore).noquote() << "Cannot finish the interrupted restore of" << QDir::toNativeSeparators(to) << ":"
                                         << error;
        }
    }
    flushDirectory(directory);
    if (!committed)
        return;
    if (!roll)
        qCWarning(lcStore).noquote() << "Dropped an interrupted restore, since" << why
                                     << "- the documents stay as they were";
    // The marker goes only once every staged file is in place, so a failure here is
    // completed at a later start instead of leaving half a restore.
    if (settled) {
        removeRestoreCommitMarker(directory);
        if (roll)
            qCInfo(lcStore) << "Completed a restore that was interrupted";
    }
}

void finishReplacement(DataFolder &folder, const DocumentTarget &target, const DocumentReplacement &replacement)
{
    if (replacement.keptPath) {
        folder.keptFiles.insert(target.storeName, *replacement.keptPath);
        folder.keepBeforeReplacing.remove(target.storeName);
    }
    if (replacement.error)
        std::rethrow_exception(replacement.error);
}

QCoro::Task<std::optional<QString>> keepDocumentAside(DataFolder &folder, QString storeName)
{
    const QString path = co_await documentFile(folder, storeName);
    if (!entryExists(path))
        co_return std::nullopt;
    // On a worker: finding an earlier copy reads files.
    QFuture<std::pair<QString, std::exception_ptr>> keeping = QtConcurrent::run([path] {
        try {
            return std::pair(keepFileAside(path), std::exception_ptr());
        } catch (...) {
            return std::pair(QString(), std::current_exception());
        }
    });
    const std::pair<QString, std::exception_ptr> kept = co_await keeping;
    if (kept.second)
        std::rethrow_exception(kept.second);
    folder.keptFiles.insert(storeName, kept.first);
    co_return kept.first;
}

DocumentFile readDocumentFile(const QString &path, FreshMemory *room)
{
    using State = DocumentFile::State;
    QFile file(path);
    const QFileInfo info(file);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return {};
    if (!info.isFile())
        return {State::unreadable, {}};
    if (info.size() > maxDocumentLength)
        return {State::tooLarge, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {State::unreadable, {}};
    // One byte more than the size tells whether the file has grown since.
    const qsizetype wanted = qsizetype(info.size()) + 1;
    QByteArray bytes;
    char *buffer = room ? room->allocate(wanted) : nullptr;
    if (!buffer) {
        bytes = QByteArray(wanted, Qt::Uninitialized);
        buffer = bytes.data();
    }
    qsizetype got = 0;
    while (got < wanted) {
        const qint64 n = file.read(buffer + got, wanted - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    if (bytes.isNull())
        bytes = QByteArray::fromRawData(buffer, got);
    else
        bytes.truncate(got);
    if (got == wanted && got <= maxDocumentLength)
        bytes += file.read(maxDocumentLength + 1 - got); // a copy of its own; never past the limit
    if (file.error() != QFileDevice::NoError)
        return {State::unreadable, {}};
    // The file may have grown since its size was asked.
    if (bytes.size() > maxDocumentLength)
        return {State::tooLarge, {}};
    if (bytes.isEmpty())
        return {};
    return {State::read, std::move(bytes)};
}

QCoro::Task<std::optional<QByteArray>> readDocumentBytes(DataFolder &folder, QString storeName)
{
    try {
        const QString path = co_await documentFile(folder, std::move(storeName));
        DocumentFile document = readDocumentFile(path);
        if (document.state == DocumentFile::State::read)
            co_return std::move(document.bytes);
        // An empty file reads as empty bytes, as before.
        if (document.state == DocumentFile::State::absent && QFileInfo(path).isFile())
            co_return QByteArray();
        co_return std::nullopt;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> readDocumentText(DataFolder &folder, QString storeName)
{
    const std::optional<QByteArray> bytes = co_await readDocumentBytes(folder, std::move(storeName));
    if (!bytes)
        co_return std::nullopt;
    // Stateless: a sequence cut off at the end is an error too. The byte-order mark is kept.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        co_return std::nullopt;
    co_return text;
}
