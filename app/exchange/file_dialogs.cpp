/*
 * Connects the FileDialogs interface to reading and writing the chosen files on QtConcurrent
 * worker threads. A coroutine awaits the dialog, runs the file work on a worker that catches every
 * exception into an exception_ptr, then awaits the future and rethrows on the calling coroutine.
 * There a FileFailure becomes a translated UserError, while other exceptions, such as ImportError,
 * propagate unchanged. Reading enforces maxImportFileBytes; writing goes through QSaveFile and
 * commit.
 */
#include "exchange/file_dialogs.h"

#include "text/translate.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {
// A failure of the file system, with its description; translated on the UI thread.
class FileFailure : public std::runtime_error {
public:
    // The reason is kept as a QString beside the std::string message, so the translated notice
    // uses it as it was reported.
    explicit FileFailure(const QString &reason) : std::runtime_error(reason.toStdString()), reason(reason) {}
    QString reason;
};

// Exactly one member is set: the file when reading succeeded, the error when it threw.
struct ReadOutcome {
    std::optional<PickedFile> file;
    std::exception_ptr error;
};
} // namespace

PickedFile readPickedFile(const QString &path)
{
    const QFileInfo info(path);
    // A size that cannot be known skips this check; the bytes are checked once read.
    if (info.exists() && info.size() > maxImportFileBytes)
        throw ImportError(u"The file is larger than 15 MB."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileFailure(file.errorString());
    PickedFile picked;
    picked.name = info.fileName();
    // Reading at most one byte past the limit lets the size check below catch a file that grew
    // after the stat, or whose size was unknown, without reading all of it.
    picked.bytes = file.read(maxImportFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileFailure(file.errorString());
    if (picked.bytes.size() > maxImportFileBytes)
        throw ImportError(u"The file is larger than 15 MB."_s);
    return picked;
}

void writeChosenFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it only on commit; an open error, a short
    // write or a failed commit all throw with the device's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileFailure(file.errorString());
}

QCoro::Task<std::optional<PickedFile>> pickFile(FileDialogs &dialogs, QStringList extensions)
{
    const std::optional<QString> chosen = co_await dialogs.chooseFileToOpen(std::move(extensions));
    if (!chosen)
        co_return std::nullopt;
    const QString path = *chosen;
    // The path is captured by value because the worker runs after this frame suspends.
    QFuture<ReadOutcome> reading = QtConcurrent::run([path] {
        ReadOutcome o;
        try {
            o.file = readPickedFile(path);
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    const ReadOutcome outcome = co_await reading;
    if (outcome.error) {
        // Only FileFailure is translated here; any other exception escapes this try unchanged and
        // leaves the coroutine.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const FileFailure &failure) {
            throw UserError(translate(u"The file could not be read: {reason}"_s, {{u"reason"_s, failure.reason}}));
        }
    }
    co_return outcome.file;
}

QCoro::Task<std::optional<PickedFile>> pickImportFile(FileDialogs &dialogs)
{
    QStringList extensions{u"csv"_s, u"tsv"_s, u"txt"_s, u"xlsx"_s};
    co_return co_await pickFile(dialogs, std::move(extensions));
}

QCoro::Task<bool> saveFileWithDialog(FileDialogs &dialogs, QString suggestedName, QByteArray bytes)
{
    const std::optional<QString> chosen = co_await dialogs.chooseFileToSave(std::move(suggestedName));
    if (!chosen)
        co_return false;
    const QString path = *chosen;
    // The bytes are moved into the worker's lambda, so the worker owns its own copy while it
    // writes.
    QFuture<std::exception_ptr> writing = QtConcurrent::run([path, bytes = std::move(bytes)] {
        try {
            writeChosenFile(path, bytes);
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    });
    const std::exception_ptr error = co_await writing;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const FileFailure &failure) {
            throw UserError(translate(u"The file could not be saved: {reason}"_s, {{u"reason"_s, failure.reason}}));
        }
    }
    co_return true;
}

QCoro::Task<bool> saveBytesWithDialog(FileDialogs &dialogs, QString suggestedName, QString text)
{
    // The text is encoded as UTF-8, so a leading U+FEFF from csvText is written as three bytes.
    QByteArray bytes = text.toUtf8();
    co_return co_await saveFileWithDialog(dialogs, std::move(suggestedName), std::move(bytes));
}
