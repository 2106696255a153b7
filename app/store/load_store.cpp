#include "store/load_store.h"

#include "model/accessors.h"
#include "model/async.h"
#include "model/record_store.h"
#include "shell/app_controller.h"
#include "store/collection_reader.h"
#include "text/language.h"
#include "text/translate.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
// A counter as an integer: a fraction is cut off toward zero; beyond the integer range
// the nearest end is taken. Nothing for a value that is not a number.
std::optional<qint64> counterValue(const Value &value)
{
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double d = std::trunc(value.toDouble());
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The number a document number carries after the collection's prefix (DL-0012 -> 12);
// nothing for any other text.
std::optional<qint64> numberAfterPrefix(const QString &number, const QString &prefix)
{
    if (!number.startsWith(prefix) || number.size() == prefix.size())
        return std::nullopt;
    const QByteArray digits = QStringView(number).mid(prefix.size()).toLatin1();
    qint64 n = 0;
    const auto r = std::from_chars(digits.constBegin(), digits.constEnd(), n);
    if (r.ptr != digits.constEnd())
        return std::nullopt;
    if (r.ec == std::errc::result_out_of_range)
        return std::numeric_limits<qint64>::max();
    return r.ec == std::errc() ? std::optional(n) : std::nullopt;
}

QString outOfRangeText(const DocumentReadNotes &notes)
{
    return QStringLiteral("%1 numbers beyond the range of a double, read as the nearest value").arg(notes.numbersOutOfRange);
}

// Reads the documents into a fresh store and notes every one that was not read whole.
class StoreLoader {
public:
    explicit StoreLoader(AppController *controller) : m_controller(controller) {}

    std::unique_ptr<RecordStore> store = std::make_unique<RecordStore>();
    QList<UnreadableDocument> unreadable;

    // The document's bytes; nothing when it is absent or empty (and then nothing is
    // wrong), or when it is there but unusable (and then it is noted).
    QCoro::Task<std::optional<QByteArray>> bytesOf(QString storeName)
    {
        QString path;
        try {
            path = co_await documentFile(m_controller->dataFolder, storeName);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Cannot find the data folder:" << e.what();
            co_return std::nullopt;
        }
        const QFileInfo info(path);
        if (!info.exists() || (info.isFile() && info.size() == 0))
            co_return std::nullopt;
        std::optional<QByteArray> bytes = co_await readDocumentBytes(m_controller->dataFolder, storeName);
        if (!bytes) {
            note(storeName, path,
                 info.size() > maxDocumentLength ? QStringLiteral("larger than 8 MiB")
                                                 : QStringLiteral("cannot be opened"));
            co_return std::nullopt;
        }
        if (bytes->isEmpty())
            co_return std::nullopt;
        m_path = path;
        co_return bytes;
    }

    void note(const QString &storeName, const QString &path, const QString &reason)
    {
        qWarning().noquote() << "Could not read" << QDir::toNativeSeparators(path) << "whole:" << reason;
        unreadable.append({storeName, path, reason});
    }
    void noteLast(const QString &storeName, const QString &reason) { note(storeName, m_path, reason); }

private:
    AppController *m_controller;
    QString m_path; // of the last document read
};

// Each record under its own id: a later element never replaces an earlier one, it gets a
// fresh id instead. The number of records that got one.
qsizetype putUnmerged(RecordStore &store, QList<Record> &records)
{
    qsizetype renamed = 0;
    for (Record &record : records) {
        if (store.tableFor(record.collection).contains(record.id)) {
            record.id = newRecordId(store);
            ++renamed;
        }
        store.putRecord(std::move(record));
    }
    return renamed;
}

// A counter never lags the numbers its records already carry, so no number is drawn
// twice when the counters document was lost or is behind. Raised in memory only.
void raiseCountersToRecords(RecordStore &store, const AppDefinition &definition)
{
    for (const CollectionDefinition &collection : definition.collections) {
        if (!collection.numberPrefix)
            continue;
        const Table *table = store.findTable(collection.key);
        if (!table)
            continue;
        qint64 highest = store.counter(collection.key);
        for (const Record &record : *table)
            if (const auto n = numberAfterPrefix(textValue(record, u"number"), *collection.numberPrefix))
                highest = std::max(highest, *n);
        if (highest != store.counter(collection.key))
            store.setCounter(collection.key, highest);
    }
}
} // namespace

QCoro::Task<> loadStore(AppController *controller)
{
    // Start-up hands the root view over before anything is read.
    co_await yieldToEventLoop();
    StoreLoader loader(controller);
    RecordStore &store = *loader.store;
    store.reset();

    const QString settingsName = QStringLiteral("settings.json");
    if (const std::optional<QByteArray> bytes = co_await loader.bytesOf(settingsName)) {
        DocumentReadNotes notes;
        if (std::optional<Values> settings = readObjectDocument(*bytes, &notes)) {
            store.setSettings(std::move(*settings));
            if (notes.numbersOutOfRange)
                loader.noteLast(settingsName, outOfRangeText(notes));
        } else {
            loader.noteLast(settingsName, notes.error);
        }
    }

    const QString countersName = QStringLiteral("counters.json");
    if (const std::optional<QByteArray> bytes = co_await loader.bytesOf(countersName)) {
        DocumentReadNotes notes;
        if (const std::optional<Values> members = readObjectDocument(*bytes, &notes)) {
            Counters counters;
            QStringList skipped;
            for (const auto &[name, value] : *members) {
                if (const std::optional<qint64> n = counterValue(value))
                    counters.set(name, *n);
                else
                    skipped.append(name);
            }
            store.setCounters(std::move(counters));
            if (!skipped.isEmpty())
                loader.noteLast(countersName, QStringLiteral("counters that are not numbers: ") + skipped.join(u", "));
            else if (notes.numbersOutOfRange)
                loader.noteLast(countersName, outOfRangeText(notes));
        } else {
            loader.noteLast(countersName, notes.error);
        }
    }

    for (const CollectionDefinition &collection : controller->definition->collections) {
        const QString storeName = collection.key + QStringLiteral(".json");
        const std::optional<QByteArray> bytes = co_await loader.bytesOf(storeName);
        if (!bytes)
            continue;
        DocumentReadNotes notes;
        std::optional<QList<Record>> records = readCollectionRecords(collection.key, *bytes, &notes);
        if (!records) {
            loader.noteLast(storeName, notes.error);
            continue;
        }
        const qsizetype renamed = putUnmerged(store, *records);
        QStringList lost;
        if (notes.skippedElements)
            lost.append(QStringLiteral("%1 elements that are not records").arg(notes.skippedElements));
        if (renamed)
            lost.append(QStringLiteral("%1 records under an id taken before them, given new ids").arg(renamed));
        if (notes.numbersOutOfRange)
            lost.append(outOfRangeText(notes));
        if (!lost.isEmpty())
            loader.noteLast(storeName, lost.join(u"; "));
    }
    raiseCountersToRecords(store, *controller->definition);
    store.dirty.clear();

    // The bytes of every document not read whole are kept before anything replaces them;
    // when that cannot be done now, the first write of the document tries again, and
    // fails rather than replace the file.
    for (const UnreadableDocument &document : loader.unreadable) {
        controller->dataFolder.keepBeforeReplacing.insert(document.storeName);
        try {
            const std::optional<QString> kept = co_await keepDocumentAside(controller->dataFolder, document.storeName);
            controller->dataFolder.keepBeforeReplacing.remove(document.storeName);
            if (kept)
                qWarning().noquote() << "Kept" << QDir::toNativeSeparators(document.path) << "as"
                                     << QDir::toNativeSeparators(*kept);
        } catch (const std::exception &e) {
            qWarning().noquote() << e.what();
        }
    }

    controller->store = std::move(loader.store);
    controller->unreadableDocuments = std::move(loader.unreadable);
    co_await initLanguage(controller);
    controller->loaded = true;
    controller->notify();
}

QString unreadableDocumentsNotice(const AppController &controller)
{
    QStringList lines;
    for (const UnreadableDocument &document : controller.unreadableDocuments) {
        // Until a copy exists the file itself is kept: nothing replaces it.
        const QString file = controller.dataFolder.keptFiles.value(document.storeName, document.path);
        lines.append(translate(QStringLiteral("Some stored records could not be read. The file was kept as {file}."),
                               {{QStringLiteral("file"), QDir::toNativeSeparators(file)}}));
    }
    return lines.join(QLatin1Char('\n'));
}
