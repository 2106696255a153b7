#pragma once

// Importing a table as new records of one collection.

#include "exchange/import_table.h"

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>

#include <optional>

class AppController;
class FileDialogs;

// What the screen running an import may see of it and do to it. `started` is called
// once a file is picked, before it is read; cancelling stops the import before anything
// is stored (at the latest when the current reading step ends).
struct ImportControl {
    std::function<void()> started;
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
};

struct ImportOutcome {
    int count = 0;
    QStringList messages; // translated, in the order met
};

// The header that feeds the field: the first whose key matches the field's label or key.
std::optional<QString> headerForField(const ImportTable &table, const FieldDefinition &field);

// Creates one record per row, converting every cell to its field's type (off the UI
// thread), and persists once. Refuses, before anything is stored or numbered, an import
// whose records would make the collection's document pass the stored-document limit.
QCoro::Task<ImportOutcome> importRows(AppController *controller, QString collectionKey, ImportTable table,
                                      std::shared_ptr<std::atomic_bool> cancelled = {});

// The More menu's import: picks a file, reads it on a worker and imports it. Returns the
// notice to show (the outcome, the failure or the cancelling), nothing when the dialog
// was cancelled.
QCoro::Task<std::optional<QString>> importFromFile(FileDialogs &dialogs, AppController *controller,
                                                   QString collectionKey, ImportControl control = {});
// The success notice: the count, then each distinct message once.
QString importNotice(const CollectionDefinition &collection, const ImportOutcome &outcome);
