#pragma once

// The open and save file dialogs as the import, export and backup work sees them, and
// the reading and writing of the files chosen in them. The dialogs themselves belong to
// the platform layer; tests give a fake.

#include "exchange/import_table.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The path of the file chosen, or nothing when cancelled. No extensions: any file.
    virtual QCoro::Task<std::optional<QString>> chooseFileToOpen(QStringList extensions) = 0;
    // Where to save a file offered under the suggested name, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QString suggestedName) = 0;
};

// The file chosen, read on a worker: a file known to be over the size limit is refused
// before reading, and never more than the limit and one byte is read.
QCoro::Task<std::optional<PickedFile>> pickFile(FileDialogs &dialogs, QStringList extensions);
QCoro::Task<std::optional<PickedFile>> pickImportFile(FileDialogs &dialogs);

// Offers the bytes under the suggested name and writes them, atomically, where the user
// chose. False when cancelled; a failure to write throws UserError saying so.
QCoro::Task<bool> saveFileWithDialog(FileDialogs &dialogs, QString suggestedName, QByteArray bytes);
// The text as UTF-8.
QCoro::Task<bool> saveBytesWithDialog(FileDialogs &dialogs, QString suggestedName, QString text);

// The same reading and writing without a dialog, for a path already chosen; a failure of
// the file system throws std::runtime_error with its description.
PickedFile readPickedFile(const QString &path);
void writeChosenFile(const QString &path, const QByteArray &bytes);
