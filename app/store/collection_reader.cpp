#include "store/collection_reader.h"

#include "model/json_cursor.h"

namespace {
using Event = JsonCursor::Event;

// A scalar or a whole nested container at the cursor's place, as a value. False when the
// document turns out not to be JSON.
bool readValue(JsonCursor &cursor, Event e, Value &out)
{
    switch (e) {
    case Event::Null: out = Value(); return true;
    case Event::Bool: out = Value(cursor.boolean()); return true;
    case Event::Integer: out = Value(cursor.integer()); return true;
    case Event::Double: out = Value(cursor.number()); return true;
    case Event::String: out = Value(cursor.string()); return true;
    case Event::StartObject:
    case Event::StartArray: {
        std::string raw = cursor.captureContainer();
        if (raw.empty())
            return false;
        out = Value(Value::RawJson{QByteArray(raw.data(), qsizetype(raw.size()))});
        return true;
    }
    default: return false;
    }
}

bool fail(JsonCursor &cursor, DocumentReadNotes *notes, const QString &why = {})
{
    if (notes)
        notes->error = why.isEmpty() ? cursor.errorText() : why;
    return false;
}

// The members of the object just opened, up to its end.
bool readMembers(JsonCursor &cursor, Values &values, std::optional<Value> *id, DocumentReadNotes *notes)
{
    for (;;) {
        Event e = cursor.next();
        if (e == Event::EndObject)
            return true;
        if (e != Event::Key)
            return fail(cursor, notes);
        const QString key = cursor.string();
        Value v;
        if (!readValue(cursor, cursor.next(), v))
            return fail(cursor, notes);
        if (id && key == u"id")
            *id = std::move(v);
        else
            values.set(key, std::move(v));
    }
}

bool startsWithByteOrderMark(const QByteArray &utf8)
{
    return utf8.startsWith("\xEF\xBB\xBF");
}
} // namespace

std::optional<QList<Record>> readCollectionRecords(const QString &collection, const QByteArray &utf8,
                                                   DocumentReadNotes *notes)
{
    if (startsWithByteOrderMark(utf8)) {
        if (notes)
            notes->error = QStringLiteral("starts with a byte-order mark");
        return std::nullopt;
    }
    JsonCursor cursor(utf8.constData(), utf8.constData() + utf8.size());
    Event e = cursor.next();
    if (e != Event::StartArray) {
        if (e != Event::Error && notes)
            notes->error = QStringLiteral("not a list of records");
        if (e == Event::Error)
            fail(cursor, notes);
        return std::nullopt;
    }
    QList<Record> records;
    for (;;) {
        e = cursor.next();
        if (e == Event::EndArray)
            break;
        if (e == Event::StartObject) {
            Record record(collection, QString());
            std::optional<Value> id;
            if (!readMembers(cursor, record.values, &id, notes))
                return std::nullopt;
            record.id = (!id || id->isNull()) ? QStringLiteral("null") : id->textForm();
            records.append(std::move(record));
            continue;
        }
        Value skipped;
        if (!readValue(cursor, e, skipped)) {
            fail(cursor, notes);
            return std::nullopt;
        }
        if (notes)
            ++notes->skippedElements;
    }
    if (cursor.next() != Event::End) {
        fail(cursor, notes);
        return std::nullopt;
    }
    if (notes)
        notes->numbersOutOfRange = cursor.numbersOutOfRange();
    return records;
}

std::optional<Values> readObjectDocument(const QByteArray &utf8, DocumentReadNotes *notes)
{
    if (startsWithByteOrderMark(utf8)) {
        if (notes)
            notes->error = QStringLiteral("starts with a byte-order mark");
        return std::nullopt;
    }
    JsonCursor cursor(utf8.constData(), utf8.constData() + utf8.size());
    const Event e = cursor.next();
    if (e != Event::StartObject) {
        if (e == Event::Error)
            fail(cursor, notes);
        else if (notes)
            notes->error = QStringLiteral("not an object");
        return std::nullopt;
    }
    Values values;
    if (!readMembers(cursor, values, nullptr, notes))
        return std::nullopt;
    if (cursor.next() != Event::End) {
        fail(cursor, notes);
        return std::nullopt;
    }
    if (notes)
        notes->numbersOutOfRange = cursor.numbersOutOfRange();
    return values;
}
