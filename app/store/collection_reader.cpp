#include "store/collection_reader.h"

#include "model/fresh_memory.h"
#include "model/json_cursor.h"
#include "model/text_arena.h"
#include "store/text_pool.h"

#include <algorithm>
#include <vector>

namespace {
using Event = JsonCursor::Event;

// A scalar or a whole nested container at the cursor's place, as a value; a text in the
// arena when there is one. False when the document turns out not to be JSON.
bool readValue(JsonCursor &cursor, Event e, Value &out, TextArena *arena = nullptr)
{
    switch (e) {
    case Event::Null: out = Value(); return true;
    case Event::Bool: out = Value(cursor.boolean()); return true;
    case Event::Integer: out = Value(cursor.integer()); return true;
    case Event::Double: out = Value(cursor.number()); return true;
    case Event::String:
        if (!arena)
            out = Value(cursor.string());
        else if (cursor.isPlainString())
            out = arena->value(cursor.rawString());
        else
            out = arena->value(cursor.string());
        return true;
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
bool readMembers(JsonCursor &cursor, Values &values, DocumentReadNotes *notes)
{
    ValuesBuilder members;
    for (;;) {
        Event e = cursor.next();
        if (e == Event::EndObject) {
            values = members.take();
            return true;
        }
        if (e != Event::Key)
            return fail(cursor, notes);
        const QString key = cursor.string();
        Value v;
        if (!readValue(cursor, cursor.next(), v))
            return fail(cursor, notes);
        members.add(key, std::move(v));
    }
}

bool isIdKey(const JsonCursor &cursor)
{
    if (cursor.isPlainString())
        return cursor.rawString() == "id";
    return cursor.string() == u"id";
}

// Builds records member by member. Records of one document nearly always carry the names
// of the record before them in the same order: while they do, names are only compared,
// never made, and the record shares the earlier one's key list.
class RecordBuilder {
public:
    explicit RecordBuilder(TextArena &arena) : m_arena(arena), m_pool(arena) {}

    // The members of the object just opened, up to its end.
    bool read(JsonCursor &cursor, Record &record, DocumentReadNotes *notes)
    {
        m_names.clear();
        m_places.clear();
        m_values.clear();
        bool following = true;
        std::optional<Value> id;
        for (;;) {
            const Event e = cursor.next();
            if (e == Event::EndObject)
                break;
            if (e != Event::Key)
                return fail(cursor, notes);
            if (isIdKey(cursor)) {
                Value v;
                if (!readValue(cursor, cursor.next(), v, &m_arena))
                    return fail(cursor, notes);
                id = std::move(v);
                continue;
            }
            const qsizetype at = qsizetype(m_values.size());
            if (following && at < m_expected->size() && isExpectedKey(cursor, at)) {
                m_values.emplace_back();
                if (!readMember(cursor, size_t(at), m_values.back()))
                    return fail(cursor, notes);
                continue;
            }
            if (following) {
                following = false;
                m_names = m_expected->names().mid(0, at);
            }
            const QString name = cursor.string();
            Value v;
            if (!readValue(cursor, cursor.next(), v, &m_arena))
                return fail(cursor, notes);
            const qsizetype same = m_places.placeOrAppend(m_names, name);
            if (same >= 0)
                m_values[size_t(same)] = std::move(v); // a repeated name: the last value, in the first place
            else
                m_values.push_back(std::move(v));
        }
        FieldKeys::Ref keys;
        if (following && qsizetype(m_values.size()) == m_expected->size())
            keys = m_expected;
        else if (following)
            keys = FieldKeys::of(m_expected->names().mid(0, qsizetype(m_values.size())));
        else
            keys = FieldKeys::of(m_names);
        m_expected = keys;
        record.values = Values(std::move(keys), QList<Value>(std::make_move_iterator(m_values.begin()),
                                                  std::make_move_iterator(m_values.end())));
        record.id = (!id || id->isNull()) ? QStringLiteral("null") : id->textForm();
        return true;
    }

private:
    bool isExpectedKey(const JsonCursor &cursor, qsizetype at) const
    {
        if (cursor.isPlainString())
            return cursor.rawString() == m_expected->utf8At(at);
        return cursor.string() == m_expected->at(at);
    }

    // Short texts of a field whose values repeat come from the pool; a field whose values
    // turn out to be mostly different (numbers, phones, notes, most references) stops
    // asking it: in the arena such a text costs little more than its place in the pool.
    struct FieldStats {
        int lookups = 0;
        int hits = 0;
        bool pooled() const { return lookups < 128 || hits * 2 >= lookups; }
    };
    bool readMember(JsonCursor &cursor, size_t field, Value &out)
    {
        const Event e = cursor.next();
        if (e != Event::String || !cursor.isPlainString() || cursor.rawString().size() > TextPool::maxPooled)
            return readValue(cursor, e, out, &m_arena);
        if (field >= m_stats.size())
            m_stats.resize(field + 1);
        FieldStats &stats = m_stats[field];
        if (!stats.pooled())
            return readValue(cursor, e, out, &m_arena);
        bool hit = false;
        out = Value(m_pool.text(cursor.rawString(), hit));
        ++stats.lookups;
        stats.hits += hit ? 1 : 0;
        return true;
    }

    TextArena &m_arena;
    TextPool m_pool;
    std::vector<FieldStats> m_stats;
    FieldKeys::Ref m_expected; // the key list of the record before
    QList<QString> m_names;
    NamePlaces m_places;
    std::vector<Value> m_values;
};

bool startsWithByteOrderMark(const QByteArray &utf8)
{
    return utf8.startsWith("\xEF\xBB\xBF");
}

// A cursor past the document's opening token, when that is the one the document must
// start with; nothing (with the reason noted) otherwise.
std::optional<JsonCursor> openDocument(const QByteArray &utf8, Event opening, const char *wrongShape,
                                       DocumentReadNotes *notes)
{
    if (startsWithByteOrderMark(utf8)) {
        if (notes)
            notes->error = QStringLiteral("starts with a byte-order mark");
        return std::nullopt;
    }
    JsonCursor cursor(utf8.constData(), utf8.constData() + utf8.size());
    const Event e = cursor.next();
    if (e == opening)
        return cursor;
    if (e == Event::Error)
        fail(cursor, notes);
    else if (notes)
        notes->error = QString::fromLatin1(wrongShape);
    return std::nullopt;
}

// Nothing may follow the document's value.
bool closeDocument(JsonCursor &cursor, DocumentReadNotes *notes)
{
    if (cursor.next() != Event::End)
        return fail(cursor, notes);
    if (notes)
        notes->numbersOutOfRange = cursor.numbersOutOfRange();
    return true;
}
} // namespace

std::optional<QList<Record>> readCollectionRecords(const QString &collection, const QByteArray &utf8,
                                                   DocumentReadNotes *notes)
{
    std::optional<JsonCursor> opened = openDocument(utf8, Event::StartArray, "not a list of records", notes);
    if (!opened)
        return std::nullopt;
    JsonCursor &cursor = *opened;
    QList<Record> records;
    // The characters of a document's texts are fewer than its bytes.
    TextArena arena(utf8.size());
    {
        RecordBuilder builder(arena);
        constexpr qsizetype sampled = 64;
        for (;;) {
            const Event e = cursor.next();
            if (e == Event::EndArray)
                break;
            if (e == Event::StartObject) {
                if (records.size() == sampled) {
                    // The rows of a large document take megabytes: room for about as many as
                    // the first ones foretell is taken once (reserving copies the few rows
                    // read so far), in huge pages, instead of growing and copying again and
                    // again in fresh memory.
                    const qsizetype read = std::max<qsizetype>(cursor.offset(), 1);
                    const double foretold = double(utf8.size()) / double(read) * double(sampled) * 1.02 + 16;
                    records.reserve(qsizetype(std::min(foretold, double(utf8.size() / 3)))); // "{}," at least
                    adviseHugePages(records.data(), records.capacity() * qsizetype(sizeof(Record)));
                }
                Record &record = records.emplace_back(collection, QString());
                if (!builder.read(cursor, record, notes))
                    return std::nullopt;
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
        if (!closeDocument(cursor, notes))
            return std::nullopt;
    } // the pool's texts are gone before the arena's block is shrunk
    if (records.capacity() - records.size() > records.capacity() / 4)
        records.squeeze(); // the first rows foretold too many
    arena.finish(records);
    return records;
}

std::optional<Values> readObjectDocument(const QByteArray &utf8, DocumentReadNotes *notes)
{
    std::optional<JsonCursor> opened = openDocument(utf8, Event::StartObject, "not an object", notes);
    if (!opened)
        return std::nullopt;
    Values values;
    if (!readMembers(*opened, values, notes) || !closeDocument(*opened, notes))
        return std::nullopt;
    return values;
}
