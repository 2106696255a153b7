#include "store/load_store.h"

#include "model/accessors.h"
#include "model/async.h"
#include "model/logging.h"
#include "model/definitions.h"
#include "model/fresh_memory.h"
#include "model/record_store.h"
#include "store/data_folder.h"
#include "store/collection_reader.h"
#include "text/language.h"
#include "text/translate.h"

#include <QCoroFuture>
#include <QDir>
#include <QtConcurrentRun>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
// What a stored counter or document number reads as. Numbering cannot go on from the
// largest integer (nor from beyond the integer range): such a value is not taken.
struct StoredNumber {
    enum Kind { none, number, beyond } kind = none;
    qint64 value = 0;
};

StoredNumber integerOf(qint64 n)
{
    if (n == std::numeric_limits<qint64>::max())
        return {StoredNumber::beyond};
    return {StoredNumber::number, n};
}

// A counter as an integer: a fraction is cut off toward zero.
StoredNumber counterValue(const Value &value)
{
    if (value.isInt())
        return integerOf(value.toInt());
    if (!value.isDouble())
        return {};
    const double d = std::trunc(value.toDouble());
    if (!(d < 9223372036854775807.0 && d >= -9223372036854775808.0))
        return {StoredNumber::beyond};
    return integerOf(qint64(d));
}

// The number a document number carries after the collection's prefix (DL-0012 -> 12);
// none for any other text.
StoredNumber numberAfterPrefix(const Value &number, const QString &prefix)
{
    const QStringView text = number.textView();
    if (!number.isText() || !text.startsWith(prefix) || text.size() == prefix.size())
        return {};
    // Every record of a numbered collection comes here at a load: the usual short number
    // is narrowed on the stack (only ASCII can be a digit or a sign), without an allocation.
    const QStringView rest = text.mid(prefix.size());
    char buffer[32];
    QByteArray longer;
    const char *begin = buffer;
    if (rest.size() <= qsizetype(sizeof buffer)) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const char16_t c = rest[i].unicode();
            buffer[i] = c < 0x80 ? char(c) : '?';
        }
    } else {
        longer = rest.toLatin1();
        begin = longer.constData();
    }
    const char *end = begin + rest.size();
    qint64 n = 0;
    const auto r = std::from_chars(begin, end, n);
    if (r.ptr != end)
        return {};
    if (r.ec == std::errc::result_out_of_range)
        return {StoredNumber::beyond};
    return r.ec == std::errc() ? integerOf(n) : StoredNumber{};
}

QString outOfRangeText(const DocumentReadNotes &notes)
{
    return QStringLiteral("%1 numbers beyond the range of a double, read as the nearest value").arg(notes.numbersOutOfRange);
}

QString unusableText(DocumentFile::State state)
{
    return state == DocumentFile::State::tooLarge ? QStringLiteral("larger than 8 MiB") : QStringLiteral("cannot be opened");
}

// One collection document read into a table on a worker: the records in document order,
// the index of their ids, and the records whose id an earlier record took.
struct ReadCollection {
    QList<Record> rows;
    IdIndex index;
    QList<qsizetype> takenIds;
    qint64 highestNumber = 0; // of the numbers after the collection's prefix
    qsizetype numbersBeyond = 0; // numbers that numbering could not go on from, not counted
    QString problem;          // why the document was not read whole; empty when it was
};

ReadCollection readCollection(const QString &key, const QString &path, const std::optional<QString> &prefix)
{
    ReadCollection read;
    FreshMemory room;
    DocumentFile file = readDocumentFile(path, &room);
    if (file.state == DocumentFile::State::absent)
        return read;
    if (file.state != DocumentFile::State::read) {
        read.problem = unusableText(file.state);
        return read;
    }
    DocumentReadNotes notes;
    std::optional<QList<Record>> records = readCollectionRecords(key, file.bytes, &notes);
    file.bytes = QByteArray(); // the text is no longer needed while the table is built
    room.release();
    if (!records) {
        read.problem = notes.error;
        return read;
    }
    read.rows = std::move(*records);
    read.index.reserve(read.rows.size());
    for (qsizetype i = 0; i < read.rows.size(); ++i) {
        const Record &record = read.rows[i];
        // A later record never replaces an earlier one: it gets an id of its own.
        if (read.index.insert(read.rows, i) >= 0)
            read.takenIds.append(i);
        if (prefix)
            if (const Value *number = record.values.find(u"number")) {
                const StoredNumber n = numberAfterPrefix(*number, *prefix);
                if (n.kind == StoredNumber::number)
                    read.highestNumber = std::max(read.highestNumber, n.value);
                else if (n.kind == StoredNumber::beyond)
                    ++read.numbersBeyond;
            }
    }
    QStringList lost;
    if (notes.skippedElements)
        lost.append(QStringLiteral("%1 elements that are not records").arg(notes.skippedElements));
    if (!read.takenIds.isEmpty())
        lost.append(QStringLiteral("%1 records under an id taken before them, given new ids").arg(read.takenIds.size()));
    if (read.numbersBeyond)
        lost.append(QStringLiteral("%1 document numbers beyond the numbering range, not counted").arg(read.numbersBeyond));
    if (notes.numbersOutOfRange)
        lost.append(outOfRangeText(notes));
    read.problem = lost.join(u"; ");
    return read;
}

// Whether the bytes read whole as the document of that store name: the settings or the
// counters an object, a collection's document an array.
bool readsAsStoredDocument(const AppDefinition &definition, const QString &storeName, const QByteArray &bytes)
{
    if (storeName == u"settings.json" || storeName == u"counters.json")
        return readObjectDocument(bytes).has_value();
    for (const CollectionDefinition &collection : definition.collections)
        if (storeName == collection.key + QStringLiteral(".json"))
            return readCollectionRecords(collection.key, bytes).has_value();
    return false;
}

void note(QList<UnreadableDocument> &unreadable, const QString &storeName, const QString &path, const QString &reason)
{
    qCWarning(lcStore).noquote() << "Could not read" << QDir::toNativeSeparators(path) << "whole:" << reason;
    unreadable.append({storeName, path, reason});
}

// The members of a small object document (settings, counters); nothing when it is
// absent or unusable (which is noted).
std::optional<Values> readObjectFile(const QString &storeName, const QString &path, QList<UnreadableDocument> &unreadable,
                                     DocumentReadNotes &notes)
{
    const DocumentFile file = readDocumentFile(path);
    if (file.state == DocumentFile::State::absent)
        return std::nullopt;
    if (file.state != DocumentFile::State::read) {
        note(unreadable, storeName, path, unusableText(file.state));
        return std::nullopt;
    }
    std::optional<Values> values = readObjectDocument(file.bytes, &notes);
    if (!values)
        note(unreadable, storeName, path, notes.error);
    return values;
}

// The settings and the counters, read on a worker like the collections: a document may
// hold megabytes.
struct ReadObjects {
    std::optional<Values> settings;
    std::optional<Counters> counters;
    QList<UnreadableDocument> unreadable;
};

ReadObjects readObjects(const QString &settingsName, const QString &settingsPath, const QString &countersName,
                        const QString &countersPath)
{
    ReadObjects read;
    DocumentReadNotes settingsNotes;
    read.settings = readObjectFile(settingsName, settingsPath, read.unreadable, settingsNotes);
    if (read.settings && settingsNotes.numbersOutOfRange)
        note(read.unreadable, settingsName, settingsPath, outOfRangeText(settingsNotes));

    DocumentReadNotes countersNotes;
    if (const std::optional<Values> members = readObjectFile(countersName, countersPath, read.unreadable, countersNotes)) {
        Counters counters;
        QStringList skipped, beyond;
        // The members' names are distinct.
        for (const auto &[name, value] : *members) {
            const StoredNumber n = counterValue(value);
            if (n.kind == StoredNumber::number)
                counters.append(name, n.value);
            else if (n.kind == StoredNumber::beyond)
                beyond.append(name);
            else
                skipped.append(name);
        }
        read.counters = std::move(counters);
        QStringList lost;
        if (!skipped.isEmpty())
            lost.append(QStringLiteral("counters that are not numbers: ") + skipped.join(u", "));
        if (!beyond.isEmpty())
            lost.append(QStringLiteral("counters beyond the numbering range, not taken: ") + beyond.join(u", "));
        if (!lost.isEmpty())
            note(read.unreadable, countersName, countersPath, lost.join(u"; "));
        else if (countersNotes.numbersOutOfRange)
            note(read.unreadable, countersName, countersPath, outOfRangeText(countersNotes));
    }
    return read;
}
} // namespace

QCoro::Task<LoadedStore> readStore(DataFolder &folder, const AppDefinition &definition)
{
    // Start-up hands the root view over before anything is read.
    co_await yieldToEventLoop();
    auto store = std::make_unique<RecordStore>();
    store->reset();
    QList<UnreadableDocument> unreadable;

    QString directory;
    try {
        directory = co_await dataDirectory(folder);
        // On a worker: a restore left staged is read whole to be checked.
        QFuture<void> settling = QtConcurrent::run([directory, definition = &definition] {
            settleInterruptedRestore(directory, [definition](const QString &storeName, const QByteArray &bytes) {
                return readsAsStoredDocument(*definition, storeName, bytes);
            });
        });
        co_await settling;
    } catch (const std::exception &e) {
        qCWarning(lcStore).noquote() << "Cannot find the data folder:" << e.what();
    }
    const auto pathOf = [&](const QString &storeName) {
        return directory.isEmpty() ? QString() : directory + QLatin1Char('/') + checkStoreName(storeName) + QStringLiteral(".json");
    };

    // The settings and counters first (they are small), then the collections: all are read
    // and made into tables on workers, several at once, while the window goes on drawing
    // the loading view.
    const QString settingsName = QStringLiteral("settings.json");
    const QString countersName = QStringLiteral("counters.json");
    QFuture<ReadObjects> objects = QtConcurrent::run(readObjects, settingsName, pathOf(settingsName), countersName,
                                                     pathOf(countersName));
    QList<QFuture<ReadCollection>> reads;
    for (const CollectionDefinition &collection : definition.collections)
        reads.append(QtConcurrent::run(readCollection, collection.key, pathOf(collection.key + QStringLiteral(".json")),
                                       collection.numberPrefix));

    co_await QFuture<void>(objects);
    ReadObjects small = objects.takeResult();
    if (small.settings)
        store->setSettings(std::move(*small.settings));
    if (small.counters)
        store->setCounters(std::move(*small.counters));
    unreadable.append(small.unreadable);

    for (qsizetype c = 0; c < reads.size(); ++c) {
        QFuture<ReadCollection> future = reads[c];
        // Waited for without copying the result (its index is a large array).
        co_await QFuture<void>(future);
        ReadCollection read = future.takeResult();
        const CollectionDefinition &collection = definition.collections[size_t(c)];
        const QString storeName = collection.key + QStringLiteral(".json");
        if (!read.problem.isEmpty())
            note(unreadable, storeName, pathOf(storeName), read.problem);
        for (const qsizetype i : std::as_const(read.takenIds)) {
            Record &record = read.rows[i];
            record.id = newRecordId(*store);
            read.index.insert(read.rows, i);
        }
        store->adoptTable(collection.key, std::move(read.rows), std::move(read.index));
        // A counter never lags the numbers its records already carry, so no number is
        // drawn twice when the counters document was lost or is behind. In memory only.
        if (collection.numberPrefix && read.highestNumber > store->counter(collection.key))
            store->setCounter(collection.key, read.highestNumber);
    }
    store->dirty.clear();

    // The bytes of every document not read whole are kept before anything replaces them;
    // when that cannot be done now, the first write of the document tries again, and
    // fails rather than replace the file.
    for (const UnreadableDocument &document : std::as_const(unreadable)) {
        folder.keepBeforeReplacing.insert(document.storeName);
        try {
            const std::optional<QString> kept = co_await keepDocumentAside(folder, document.storeName);
            folder.keepBeforeReplacing.remove(document.storeName);
            if (kept)
                qCWarning(lcStore).noquote() << "Kept" << QDir::toNativeSeparators(document.path) << "as"
                                             << QDir::toNativeSeparators(*kept);
        } catch (const std::exception &e) {
            qCWarning(lcStore).noquote() << e.what();
        }
    }

    co_return LoadedStore{std::move(store), std::move(unreadable)};
}

QString unreadableDocumentsNotice(const QList<UnreadableDocument> &documents, const DataFolder &folder)
{
    QStringList lines;
    for (const UnreadableDocument &document : documents) {
        // Until a copy exists the file itself is kept: nothing replaces it.
        const QString file = folder.keptFiles.value(document.storeName, document.path);
        lines.append(translate(QStringLiteral("Some stored records could not be read. The file was kept as {file}."),
                               {{QStringLiteral("file"), QDir::toNativeSeparators(file)}}));
    }
    return lines.join(QLatin1Char('\n'));
}
