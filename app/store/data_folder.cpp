#include "store/data_folder.h"

#include "model/logging.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtConcurrentRun>

#include <filesystem>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "store/windows_file_replace.h"

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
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

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 20);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size()))
            return false;
    }
    return true;
}

// A copy that refuses to replace any file, flushed to the disk before it counts.
bool copyNew(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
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

// Keeps the file's bytes under "<path>.unreadable-<time>" (never replacing a file) and
// returns that path; a kept file with the same bytes is returned instead.
QString keepFileAside(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    const QDir directory = info.absoluteDir();
    for (const QFileInfo &kept : directory.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name))
        if (sameBytes(path, kept.absoluteFilePath()))
            return kept.absoluteFilePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = directory.absoluteFilePath(
            prefix + stamp + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)));
        if (QFileInfo::exists(candidate))
            continue;
        std::error_code error;
        std::filesystem::create_hard_link(std::filesystem::path(path.toStdU16String()),
                                          std::filesystem::path(candidate.toStdU16String()), error);
        if (!error || copyNew(path, candidate)) {
            flushDirectory(directory.absolutePath());
            return candidate;
        }
        if (QFileInfo::exists(candidate))
            continue; // taken meanwhile
        fileError(QStringLiteral("Cannot keep a copy of"), path, QString::fromLocal8Bit(error.message().c_str()));
    }
    fileError(QStringLiteral("Cannot keep a copy of"), path, QStringLiteral("no free name"));
}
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
    // Created afresh, readable by the owner only, or as the user has set the document.
    const QString &path = m_target.path;
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(path) ? QFile::permissions(path) : QFileDevice::Permissions(ownerOnly);
    if (QFileInfo(m_tmpPath).isFile())
        QFile::remove(m_tmpPath);
    // Unbuffered: the bytes go from the caller's memory to the file, not through a copy.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, permissions))
        fileError(QStringLiteral("Cannot write"), m_tmpPath, m_file.errorString());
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
    if (m_target.keepFirst && QFileInfo::exists(path))
        keptPath = keepFileAside(path);
    if (const QString error = replaceFile(m_tmpPath, path); !error.isEmpty())
        fileError(QStringLiteral("Cannot replace"), path, error);
    m_committed = true;
    flushDirectory(QFileInfo(path).absolutePath());
}

void writeRestoreCommitMarker(const QString &directory)
{
    const QString path = directory + QLatin1Char('/') + restoreCommitMarker;
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !flushToDisk(marker)) {
        const QString reason = marker.errorString();
        marker.remove();
        fileError(QStringLiteral("Cannot write"), path, reason);
    }
    marker.close();
    flushDirectory(directory);
}

void removeRestoreCommitMarker(const QString &directory)
{
    QFile::remove(directory + QLatin1Char('/') + restoreCommitMarker);
    flushDirectory(directory);
}

void settleInterruptedRestore(const QString &directory)
{
    const QDir folder(directory);
    const QStringList staged = folder.entryList({QStringLiteral("*.json") + restoreStagedSuffix}, QDir::Files);
    const bool committed = folder.exists(QString(restoreCommitMarker));
    if (staged.isEmpty() && !committed)
        return;
    bool settled = true;
    for (const QString &name : staged) {
        const QString from = folder.filePath(name);
        if (!committed) {
            QFile::remove(from);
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
    // The marker goes only once every staged file is in place, so a failure here is
    // completed at a later start instead of leaving half a restore.
    if (committed && settled) {
        removeRestoreCommitMarker(directory);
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
    if (!QFileInfo::exists(path))
        co_return std::nullopt;
    const QString kept = keepFileAside(path);
    folder.keptFiles.insert(storeName, kept);
    co_return kept;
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
    if (got == wanted)
        bytes += file.readAll(); // a copy of its own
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
