#pragma once

// Backup files: the whole store as one JSON document, and the restore that replaces the
// store with one, all or nothing.

#include "model/definitions.h"
#include "model/record_store.h"
#include "text/translate.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class AppController;
class FileDialogs;

inline constexpr int backupFormatVersion = 1;
// Deeper nesting than any backup has is refused before the JSON is parsed.
inline constexpr int maxBackupJsonDepth = 128;

// "velmora-" + app id + "-backup".
QString backupFormatTag(const AppDefinition &definition);
// The app id, "-backup-", today as yyyy-MM-dd, ".json".
QString backupFileName(const AppDefinition &definition);
QByteArray backupJson(const AppController &controller);
QByteArray backupJson(const AppDefinition &definition, const RecordStore &store);

// Offers the backup in the save dialog; false when cancelled. A failure to write throws.
QCoro::Task<bool> saveBackup(FileDialogs &dialogs, AppController *controller);

// A refusal of a backup file: the English text and its parameters, translated by the
// caller on the UI thread.
class BackupRefusal : public std::runtime_error {
public:
    explicit BackupRefusal(QString key, TranslationParams params = {})
        : std::runtime_error(key.toStdString()), key(std::move(key)), params(std::move(params))
    {
    }
    QString key;
    TranslationParams params;
};

// A new store from the text of a backup file; throws BackupRefusal when it is no backup of
// this application or cannot be read. Every document is marked changed. Any thread.
std::unique_ptr<RecordStore> storeFromBackup(const AppDefinition &definition, const QString &text);
// Builds the store on a worker, checks that each of its documents fits the stored-document limit,
// writes all of them together and only then puts the store in place. A failure leaves
// the store and the files as they were.
QCoro::Task<> applyBackup(AppController *controller, QString text);

// The settings screen's restore: the notice to show, nothing when the dialog was cancelled.
QCoro::Task<std::optional<QString>> restoreBackup(FileDialogs &dialogs, AppController *controller);
// Strict UTF-8 of a picked file, then applyBackup.
QCoro::Task<> restoreBackupBytes(AppController *controller, QByteArray bytes);
