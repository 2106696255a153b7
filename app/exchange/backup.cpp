/*
 * Writes the whole store as one JSON document, and reads such a document back into a fresh store
 * that then replaces the live one. backupJson streams the format tag, the version, the settings,
 * the counters and each defined collection's records into one buffer. A restore decodes the bytes
 * as strict UTF-8. On a worker, storeFromBackup then builds the store and buildRestore serializes
 * each of its documents. Only when every document fits maxDocumentLength does replaceStore write
 * them and install the store. BackupRefusal carries untranslated text off the worker. The
 * UI-thread coroutines translate it into a UserError, and restoreBackup turns any failure into the
 * notice it returns.
 */
#include "exchange/backup.h"

#include "engine/app_controller.h"
#include "exchange/file_dialogs.h"
#include "model/accessors.h"
#include "model/async.h"
#include "model/json.h"
#include "store/data_folder.h"
#include "store/document_write_queue.h"
#include "text/translate.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Deepest nesting of arrays and objects, counted outside strings.
bool nestsDeeperThan(QStringView text, int limit)
{
    // A single pass counts brackets. A quote switches to string mode, where a backslash skips the
    // next character, so an escaped quote does not end the string. Example: with limit 2, [[[
    // returns true at the third bracket, while ["[[["] never goes past depth 1.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'[' || c == u'{') {
            // Returns at the first bracket past the limit, so a too-deep text is refused before
            // the parser sees it.
            if (++depth > limit)
                return true;
        } else if (c == u']' || c == u'}') {
            --depth;
        }
    }
    return false;
}

// A counter as an integer (a fraction is cut off toward zero). Numbering cannot go on from
// the largest integer, nor from beyond the integer range: such a counter is refused.
qint64 counterOf(const std::string &name, const OrderedJson &value)
{
    const QString counter = QString::fromStdString(name);
    const BackupRefusal notNumber(u"The counter {name} in this backup is not a number."_s, {{u"name"_s, counter}});
    const BackupRefusal beyond(u"The counter {name} in this backup is beyond the numbering range."_s,
                               {{u"name"_s, counter}});
    // Each JSON number kind is checked on its own: unsigned first, then signed, then float.
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    if (value.is_number_unsigned()) {
        // Example: 9223372036854775807 throws beyond, while 9223372036854775806 is returned as it
        // is.
        if (value.get<quint64>() >= quint64(highest))
            throw beyond;
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer()) {
        if (value.get<qint64>() == highest)
            throw beyond;
        return value.get<qint64>();
    }
    if (!value.is_number_float())
        throw notNumber;
    // A float is truncated first: 41.9 becomes 41 and -2.5 becomes -2. NaN, infinity and
    // magnitudes of 9.2e18 or more are refused, which keeps the cast within the qint64 range.
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        throw beyond;
    return qint64(number);
}

// Carries the worker's result back to the UI thread: the store, its dirty keys, each document's
// serialized bytes paired with its key, and any exception, which is stored instead of being thrown
// across threads.
struct BuiltRestore {
    std::unique_ptr<RecordStore> store;
    QStringList keys;
    QList<std::pair<QString, QByteArray>> documents;
    std::exception_ptr error;
};

// On a worker: the store and the text of each of its documents, each within the limit.
BuiltRestore buildRestore(const AppDefinition &definition, const QString &text)
{
    BuiltRestore built;
    try {
        built.store = storeFromBackup(definition, text);
        // These are the documents that storeFromBackup marked: each collection, the settings and
        // the counters.
        built.keys = built.store->dirty.keys();
        for (const QString &key : built.keys) {
            JsonBuffer out;
            writeDocumentJson(out, documentSource(*built.store, key));
            // Each document is serialized here, so the size check and the later write use the same
            // bytes. The refusal names the document, and a key such as _x is shown as x.
            if (qsizetype(out.size()) > maxDocumentLength)
                throw BackupRefusal(
                    u"This backup cannot be restored: its {what} would be larger than 8 MB. Your data was not changed."_s,
                    {{u"what"_s, key.startsWith(u'_') ? key.mid(1) : key}});
            built.documents.append({key, QByteArray(out.data(), qsizetype(out.size()))});
        }
    } catch (...) {
        built.error = std::current_exception();
    }
    return built;
}
} // namespace

QString backupFormatTag(const AppDefinition &definition)
{
    return u"velmora-"_s + definition.id + u"-backup"_s;
}

QString backupFileName(const AppDefinition &definition)
{
    return definition.id + u"-backup-"_s + isoDate(todayDate()) + u".json"_s;
}

QByteArray backupJson(const AppController &controller)
{
    return backupJson(controller.definition(), controller.store());
}

// The text is built by hand in definition order. Tables appear in the order the collections are
// defined, and a collection with no table still appears, as an empty array.
QByteArray backupJson(const AppDefinition &definition, const RecordStore &store)
{
    JsonBuffer out;
    out += R"({"format":)";
    writeJsonString(out, backupFormatTag(definition));
    out += R"(,"version":)";
    out += std::to_string(backupFormatVersion);
    out += R"(,"settings":)";
    writeJsonObject(out, store.settings());
    out += R"(,"counters":)";
    writeJsonCounters(out, store.counters());
    out += R"(,"tables":{)";
    bool first = true;
    for (const CollectionDefinition &collection : definition.collections) {
        // The first flag puts commas only between entries, never before the first one, at both the
        // table level and the record level.
        if (!first)
            out += ',';
        first = false;
        writeJsonString(out, collection.key);
        out += ":[";
        bool firstRecord = true;
        if (const Table *table = store.findTable(collection.key)) {
            for (const Record &record : *table) {
                if (!firstRecord)
                    out += ',';
                firstRecord = false;
                writeRecordJson(out, record);
            }
        }
        out += ']';
    }
    out += "}}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

QCoro::Task<bool> saveBackup(FileDialogs &dialogs, AppController *controller)
{
    QByteArray bytes = backupJson(*controller);
    QString name = backupFileName(controller->definition());
    co_return co_await saveFileWithDialog(dialogs, std::move(name), std::move(bytes));
}

std::unique_ptr<RecordStore> storeFromBackup(const AppDefinition &definition, const QString &text)
{
    const BackupRefusal notBackup(u"This is not a {name} backup file."_s, {{u"name"_s, definition.displayName}});
    if (nestsDeeperThan(text, maxBackupJsonDepth))
        throw BackupRefusal(u"The backup file is nested too deeply to be read."_s);
    const std::optional<OrderedJson> json = parseJson(text);
    if (!json)
        throw BackupRefusal(u"The backup file is not valid JSON."_s);
    // A non-object, or an object without a string format equal to this app's tag, gets the same
    // not-a-backup refusal.
    if (!json->is_object())
        throw notBackup;
    const auto format = json->find("format");
    if (format == json->end() || !format->is_string()
        || QString::fromStdString(format->get<std::string>()) != backupFormatTag(definition))
        throw notBackup;

    auto store = std::make_unique<RecordStore>();
    resetStore(*store);
    // Settings, counters or tables that are missing or of the wrong type are passed over, and the
    // reset store keeps its values for them.
    if (const auto settings = json->find("settings"); settings != json->end() && settings->is_object())
        store->setSettings(valuesFromJsonObject(*settings));
    if (const auto counters = json->find("counters"); counters != json->end() && counters->is_object()) {
        Counters values;
        // The parser leaves each name once.
        for (auto it = counters->begin(); it != counters->end(); ++it)
            values.append(QString::fromStdString(it.key()), counterOf(it.key(), it.value()));
        store->setCounters(std::move(values));
    }
    static const OrderedJson noTables = OrderedJson::object();
    const auto tablesIt = json->find("tables");
    // With no tables object, an empty one is used, so the loop below still visits every collection
    // and marks it dirty.
    const OrderedJson &tables = tablesIt != json->end() && tablesIt->is_object() ? *tablesIt : noTables;
    for (const CollectionDefinition &collection : definition.collections) {
        Table &table = store->tableFor(collection.key);
        (void)table;
        // Rows that are not objects are dropped without an error.
        if (const auto rows = tables.find(collection.key.toStdString()); rows != tables.end() && rows->is_array())
            for (const OrderedJson &element : *rows)
                if (element.is_object())
                    store->putRecord(recordFromJson(collection.key, element));
        // Every collection, the settings and the counters are marked dirty even when empty, so the
        // restore writes every document.
        store->dirty.add(collection.key);
    }
    store->dirty.add(RecordStore::settingsKey);
    store->dirty.add(RecordStore::countersKey);
    return store;
}

QCoro::Task<> applyBackup(AppController *controller, QString text)
{
    const AppDefinition *definition = &controller->definition();
    // The definition is captured by pointer, and the worker reads it while this coroutine waits.
    QFuture<std::shared_ptr<BuiltRestore>> building = QtConcurrent::run([definition, text = std::move(text)] {
        return std::make_shared<BuiltRestore>(buildRestore(*definition, text));
    });
    const std::shared_ptr<BuiltRestore> result = co_await building;
    BuiltRestore &built = *result;
    // Only a BackupRefusal is translated here. Any other stored exception misses the catch and
    // propagates as it is.
    if (built.error) {
        try {
            std::rethrow_exception(built.error);
        } catch (const BackupRefusal &refusal) {
            throw UserError(translate(refusal.key, refusal.params));
        }
    }
    // Any failure of replaceStore, whatever its type, becomes one translated message that says the
    // data was not changed and gives the reason from userFacingMessage.
    std::exception_ptr writeError;
    try {
        QCoro::Task<> replacing =
            controller->replaceStore(std::move(built.store), std::move(built.documents), std::move(built.keys));
        co_await std::move(replacing);
    } catch (...) {
        writeError = std::current_exception();
    }
    if (writeError)
        throw UserError(translate(u"The backup could not be restored: {reason} Your data was not changed."_s,
                                  {{u"reason"_s, userFacingMessage(writeError)}}));
}

QCoro::Task<> restoreBackupBytes(AppController *controller, QByteArray bytes)
{
    // Decoded on a worker, as the rest of the backup is read there: it may hold megabytes.
    QFuture<std::optional<QString>> decoding = QtConcurrent::run([bytes = std::move(bytes)]() mutable {
        // Any invalid sequence sets hasError, and the file is refused instead of being read with
        // replacement characters.
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes);
        // The bytes are released on the worker as soon as they are decoded.
        bytes = QByteArray();
        return utf8.hasError() ? std::nullopt : std::optional<QString>(std::move(text));
    });
    std::optional<QString> text = co_await decoding;
    if (!text)
        throw UserError(translate(u"The backup file is not valid UTF-8."_s));
    co_await applyBackup(controller, std::move(*text));
}

QCoro::Task<std::optional<QString>> restoreBackup(FileDialogs &dialogs, AppController *controller)
{
    std::exception_ptr error;
    try {
        QStringList extensions{u"json"_s};
        std::optional<PickedFile> picked = co_await pickFile(dialogs, std::move(extensions));
        // A cancelled dialog returns nothing, so no notice is shown.
        if (!picked)
            co_return std::nullopt;
        co_await restoreBackupBytes(controller, std::move(picked->bytes));
        co_return translate(u"Backup restored."_s);
    } catch (...) {
        // Any failure, including a refusal already turned into a UserError, becomes the returned
        // notice through userFacingMessage.
        error = std::current_exception();
    }
    co_return userFacingMessage(error);
}
