/*
 * Imports the rows of a picked file's table into one collection. On the UI thread, importRows maps
 * headers to fields and takes an ImportPlan: the id sequence, the counter, the existing records
 * and ids, and the reference titles. A worker then converts the rows into numbered records, skips
 * rows that lack a required value and checks that the collection's document stays within
 * maxDocumentLength. Back on the UI thread, the records become the whole table when nothing
 * changed meanwhile; otherwise they are added one by one with fresh ids and numbers. The store is
 * then persisted. A shared atomic flag lets the user cancel, and every failure reaches the user as
 * a translated notice.
 */
#include "exchange/collection_import.h"

#include "engine/app_controller.h"
#include "exchange/file_dialogs.h"
#include "model/accessors.h"
#include "model/async.h"
#include "model/json.h"
#include "store/data_folder.h"
#include "engine/record_operations.h"
#include "text/lenient_parse.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <QCoroFuture>
#include <QtConcurrentRun>

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// An import the user cancelled; ends it without a failure.
struct ImportCancelled {};

// One field that matched a header; column indexes into each row, and titles points into a map
// owned by ImportPlan::titleMaps or into an empty static map.
struct MappedField {
    const FieldDefinition *field;
    int column;
    // ref fields: lower-cased title -> id of the first record with it.
    const QHash<QString, QString> *titles = nullptr;
};

// Everything the worker needs, taken on the UI thread.
struct ImportPlan {
    const CollectionDefinition *collection = nullptr;
    std::vector<MappedField> fields;
    // Owns the title maps that MappedField::titles points into; several fields that refer to the
    // same collection share one map.
    std::vector<std::unique_ptr<QHash<QString, QString>>> titleMaps;
    // The store's id sequence and the collection's counter as they were before the wait, later
    // compared with the live store.
    qint64 idSequence = 0;
    qint64 counter = 0;
    // The collection's records, copied only to measure the document's current length; the worker
    // clears them when it is done.
    QList<Record> existing;
    QSet<QString> existingIds;
    // Shared with the caller, which may set it from the UI thread at any time; the worker checks
    // it once per row.
    std::shared_ptr<std::atomic_bool> cancelled;
};

struct Converted {
    QList<Record> records;
    // Of the new ids; built only when the collection had no records.
    IdIndex index;
    int skipped = 0;
    // The scratch store's sequence after every id was drawn, merged into the live store with max.
    qint64 idSequence = 0;
    qint64 counter = 0; // the last number drawn
    // Set when the records do not fit the document: how many would.
    std::optional<qsizetype> fitting;
    bool numberingFull = false; // the counter reached its largest number
};

// The cell as a value of its field; nothing for a date or reference that does not convert,
// which leaves the field as the new record has it (its default, or no value at all).
std::optional<Value> convertCell(const MappedField &mapped, const QString &cell)
{
    switch (mapped.field->type) {
    case FieldType::number:
    case FieldType::money:
    case FieldType::percent: {
        // A cell that parseNumber cannot read becomes 0 rather than being left out.
        const double n = parseNumber(cell);
        return std::isnan(n) ? Value(qint64(0)) : Value(n);
    }
    case FieldType::date: {
        const std::optional<QDate> d = parseDate(ValueParser{}, cell);
        return d ? std::optional(Value(isoDate(*d))) : std::nullopt;
    }
    case FieldType::ref: {
        // Titles match regardless of case because both sides are lower-cased; an unknown title
        // leaves the reference unset.
        const auto it = mapped.titles->constFind(cell.toLower());
        return it == mapped.titles->cend() ? std::nullopt : std::optional(Value(*it));
    }
    case FieldType::toggle: {
        const QString lower = cell.toLower();
        // Only yes, true, 1 and y, in any case, give true; any other non-empty text gives false.
        return Value(lower == "yes"_L1 || lower == "true"_L1 || lower == "1"_L1 || lower == "y"_L1);
    }
    default: return Value(cell);
    }
}

qsizetype recordLength(JsonBuffer &buffer, const Record &record)
{
    // The same buffer is cleared and reused for every record; the result is that record's
    // serialized length.
    buffer.clear();
    writeRecordJson(buffer, record);
    return qsizetype(buffer.size());
}

// On a worker: the records, numbered as they will be, and whether their document fits.
Converted convertRows(const ImportPlan &plan, const ImportTable &table)
{
    const CollectionDefinition &collection = *plan.collection;
    RecordStore scratch; // ids and defaults as newRecord makes them, without the real store
    scratch.idSequence = plan.idSequence;
    Converted out;
    const std::atomic_bool *cancelled = plan.cancelled.get();
    out.records.reserve(qsizetype(table.rows.size()));
    JsonBuffer buffer;
    // "[" and "]", then one comma between records.
    qsizetype length = 2;
    for (const Record &record : plan.existing)
        length += recordLength(buffer, record) + (length > 2 ? 1 : 0);
    qint64 number = plan.counter;
    for (const ImportRow &row : table.rows) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            throw ImportCancelled();
        Record record = newRecord(scratch, collection);
        // The scratch store knows none of the existing ids, so any drawn id that an existing
        // record already has is drawn again.
        while (plan.existingIds.contains(record.id))
            record.id = newRecordId(scratch);
        for (const MappedField &mapped : plan.fields) {
            const QString cell = table.cell(row, mapped.column);
            // An empty cell is skipped, so the field keeps the new record's default.
            if (cell.isEmpty())
                continue;
            if (std::optional<Value> value = convertCell(mapped, cell))
                record.set(mapped.field->key, std::move(*value));
        }
        bool missing = false;
        for (const FieldDefinition &field : collection.fields)
            missing = missing || (field.required && textValue(record, field.key).isEmpty());
        if (missing) {
            ++out.skipped;
            continue;
        }
        if (collection.numberPrefix) {
            // At the largest counter no record can be numbered, so all records are dropped and
            // nothing is imported.
            if (number == std::numeric_limits<qint64>::max()) {
                out.numberingFull = true;
                out.records.clear();
                break;
            }
            // Numbers go on from the snapshot's counter, zero-padded to four digits: counter 41
            // with prefix INV- gives INV-0042, then INV-0043. Skipped rows draw no number.
            record.set(u"number"_s, *collection.numberPrefix + QStringLiteral("%1").arg(++number, 4, 10, QLatin1Char('0')));
        }
        length += recordLength(buffer, record) + (length > 2 ? 1 : 0);
        // The length already includes this record, so fitting is the count of the records before
        // it, the ones that fit.
        if (length > maxDocumentLength) {
            // The rest need not be converted: the import is refused as it stands.
            out.fitting = out.records.size();
            out.records.clear();
            break;
        }
        out.records.append(std::move(record));
    }
    out.idSequence = scratch.idSequence;
    out.counter = number;
    // The id index is built only for a complete conversion into a collection that was empty, the
    // only case in which the whole list can become the table.
    if (plan.existing.isEmpty() && !out.fitting && !out.numberingFull) {
        out.index.reserve(out.records.size());
        for (qsizetype i = 0; i < out.records.size(); ++i)
            out.index.insert(out.records, i);
    }
    return out;
}
} // namespace

std::optional<QString> headerForField(const ImportTable &table, const FieldDefinition &field)
{
    // The first header whose normalised form equals the field's normalised label or key is
    // returned, whichever of the two it matches.
    const QString byLabel = normaliseKey(field.label);
    const QString byKey = normaliseKey(field.key);
    for (const QString &header : table.headers) {
        const QString key = normaliseKey(header);
        if (key == byLabel || key == byKey)
            return header;
    }
    return std::nullopt;
}

QCoro::Task<ImportOutcome> importRows(AppController *controller, QString collectionKey, ImportTable table,
                                      std::shared_ptr<std::atomic_bool> cancelled)
{
    const CollectionDefinition &collection = collectionDefinitionOf(controller->definition(), collectionKey);
    RecordStore &store = controller->store();
    auto plan = std::make_shared<ImportPlan>();
    plan->collection = &collection;
    plan->cancelled = cancelled;
    // Finds each target collection's title map, so the map is built once per import even when
    // several fields refer to that collection.
    QHash<QString, const QHash<QString, QString> *> titlesOf;
    for (const FieldDefinition &field : collection.fields) {
        const std::optional<QString> header = headerForField(table, field);
        if (!header)
            continue;
        MappedField mapped{&field, table.columnOf.value(*header)};
        if (field.type == FieldType::ref && field.refCollection) {
            const QString &target = *field.refCollection;
            if (!titlesOf.contains(target)) {
                auto titles = std::make_unique<QHash<QString, QString>>();
                if (const Table *refTable = store.findTable(target))
                    for (const Record &record : *refTable) {
                        const QString title = recordTitle(*controller, &record).toLower();
                        if (!titles->contains(title)) // the first in table order stays
                            titles->insert(title, record.id);
                    }
                titlesOf.insert(target, titles.get());
                plan->titleMaps.push_back(std::move(titles));
            }
            mapped.titles = titlesOf.value(target);
        } else if (field.type == FieldType::ref) {
            static const QHash<QString, QString> none;
            mapped.titles = &none;
        }
        plan->fields.push_back(mapped);
    }
    // Taken before the wait and compared with the live store afterwards, to tell whether records
    // were added or numbered meanwhile.
    plan->idSequence = store.idSequence;
    plan->counter = store.counter(collection.key);
    if (const Table *own = store.findTable(collection.key)) {
        plan->existing = own->records();
        for (const Record &record : *own)
            plan->existingIds.insert(record.id);
    }

    // The table is let go on the worker: freeing a large one takes a while.
    QFuture<std::shared_ptr<Converted>> converting =
        QtConcurrent::run([plan, table = std::move(table)]() mutable {
            std::shared_ptr<Converted> converted;
            try {
                converted = std::make_shared<Converted>(convertRows(*plan, table));
            } catch (const ImportCancelled &) {
            }
            table = ImportTable();
            // The existing records' copy is freed on the worker as well.
            plan->existing.clear();
            return converted;
        });
    const std::shared_ptr<Converted> converted = co_await converting;
    // A null result means the worker stopped on ImportCancelled. A flag set after the worker
    // finished also cancels, since nothing has been written yet.
    if (!converted || (cancelled && cancelled->load()))
        throw UserError(translate(u"Import cancelled. Nothing was imported."_s));

    if (converted->fitting)
        throw UserError(translate(
            u"These records would make the {what} file larger than 8 MB; only {n} of the rows fit. Nothing was imported."_s,
            {{u"what"_s, translate(collection.pluralLabel).toLower()}, {u"n"_s, QString::number(*converted->fitting)}}));
    if (converted->numberingFull)
        throw UserError(translate(u"No new number can be given: the numbering has reached its largest number."_s));

    // Read again after the wait: a restore meanwhile replaced the store's tables.
    RecordStore &now = controller->store();
    ImportOutcome outcome;
    outcome.count = int(converted->records.size());
    for (int i = 0; i < converted->skipped; ++i)
        outcome.messages.append(translate(u"Skipped a row with a missing required value."_s));
    // No record, no change: nothing is written.
    if (outcome.count == 0)
        co_return outcome;
    // max keeps ids that other saves drew during the wait from being drawn again.
    now.idSequence = std::max(now.idSequence, converted->idSequence);
    const bool numbered = collection.numberPrefix.has_value();
    // The numbers stand when the collection's counter has not changed since the snapshot.
    const bool numbersStand = !numbered || now.counter(collection.key) == plan->counter;
    const Table *target = now.findTable(collection.key);
    // The whole list becomes the table only while the table is still missing or empty and an index
    // was built, that is, when the collection had no records at the snapshot.
    if (numbersStand && (!target || target->isEmpty()) && !converted->index.isEmpty()) {
        now.adoptTable(collection.key, std::move(converted->records), std::move(converted->index));
    } else {
        // Records were added or numbered meanwhile: each goes in on its own.
        for (Record &record : converted->records) {
            // An id that a record added meanwhile already has is replaced with a fresh id from the
            // live store.
            if (now.tableFor(collection.key).contains(record.id))
                record.id = newRecordId(now);
            if (!numbersStand)
                record.set(u"number"_s, nextNumber(now, collection.key, *collection.numberPrefix));
            now.putRecord(std::move(record));
        }
        converted->records.clear();
    }
    // When the numbers stand, the counter moves to the last number drawn, for example 43 after
    // INV-0042 and INV-0043.
    if (numbered && numbersStand && outcome.count > 0) {
        now.setCounter(collection.key, converted->counter);
        now.dirty.add(RecordStore::countersKey);
    }
    // The collection's document is marked so that the persist below writes it.
    now.dirty.add(collection.key);
    co_await persist(controller);
    co_return outcome;
}

QString importNotice(const CollectionDefinition &collection, const ImportOutcome &outcome)
{
    QStringList parts{translate(u"Imported {n} {what}."_s, {{u"n"_s, QString::number(outcome.count)},
                                                            {u"what"_s, translate(collection.pluralLabel).toLower()}})};
    // Repeated messages are shown once, so ten skipped rows give one skipped-row sentence.
    QStringList seen;
    for (const QString &message : outcome.messages) {
        if (seen.contains(message))
            continue;
        seen.append(message);
        parts.append(message);
    }
    return parts.join(u' ');
}

QCoro::Task<std::optional<QString>> importFromFile(FileDialogs &dialogs, AppController *controller,
                                                   QString collectionKey, ImportControl control)
{
    std::exception_ptr error;
    try {
        std::optional<PickedFile> picked = co_await pickImportFile(dialogs);
        if (!picked)
            co_return std::nullopt;
        // started is called only after a file was picked, so a cancelled dialog triggers no
        // progress display.
        if (control.started)
            control.started();
        // Shared with the worker, which clears the bytes once the table is read.
        auto file = std::make_shared<PickedFile>(std::move(*picked));
        struct Read {
            std::optional<ImportTable> table;
            std::exception_ptr error;
        };
        // The file is read into a table on a worker; a failure there is carried back and rethrown
        // here.
        QFuture<Read> reading = QtConcurrent::run([file] {
            Read r;
            try {
                r.table = readImportTable(file->bytes, file->name);
            } catch (...) {
                r.error = std::current_exception();
            }
            file->bytes.clear();
            return r;
        });
        Read read = co_await reading;
        if (read.error)
            std::rethrow_exception(read.error);
        // A cancel during reading ends with a notice and starts no conversion.
        if (control.cancelled->load())
            co_return translate(u"Import cancelled. Nothing was imported."_s);
        QCoro::Task<ImportOutcome> importing =
            importRows(controller, collectionKey, std::move(*read.table), control.cancelled);
        const ImportOutcome outcome = co_await std::move(importing);
        co_return importNotice(collectionDefinitionOf(controller->definition(), collectionKey), outcome);
    } catch (...) {
        error = std::current_exception();
    }
    // Any failure, including a cancel that importRows throws, becomes the returned notice.
    co_return userFacingMessage(error);
}
