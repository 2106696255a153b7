#include "screens/search_index.h"

#include "model/accessors.h"
#include "text/value_formatter.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <string_view>

namespace {
// Never typed into a search box; a query holding it is searched without the index.
constexpr char16_t separator = 0x1F;
// Results kept to narrow a query that holds one of theirs (a letter typed, one taken back).
constexpr size_t maxRecentResults = 8;
// Entries made between two looks at the clock.
constexpr int entriesPerClockCheck = 32;
// Waiting entries that a caller who cannot wait has made on several threads at once, and
// how many records each thread takes at a time.
constexpr qsizetype threadsFrom = 1024;
constexpr qsizetype recordsPerPart = 256;

bool isTextLike(FieldType type)
{
    return type == FieldType::text || type == FieldType::multiline || type == FieldType::phone
           || type == FieldType::email;
}

// Appends the text as UTF-8. Texts and queries come lower-cased, and QString::toLower leaves
// no lone surrogate, so a query matches the bytes exactly where it matches the text. (One
// would take the three bytes of its code, which no valid UTF-8 holds.)
void appendUtf8(std::string &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Appends the piece lower-cased exactly as QString::toLower does, as UTF-8; without the case
// tables for the plain ASCII that nearly every field holds.
void appendLowered(std::string &out, QStringView piece)
{
    const char16_t *s = piece.utf16();
    const qsizetype n = piece.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] >= 0x80) {
            appendUtf8(out, piece.toString().toLower());
            return;
        }
    }
    const size_t at = out.size();
    out.resize(at + size_t(n));
    char *d = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        d[i] = char(s[i] >= u'A' && s[i] <= u'Z' ? s[i] + 32 : s[i]);
}

// A hash key that outlives the text it was looked up with.
QString ownCopy(const QString &key)
{
    return QString(key.constData(), key.size());
}
template<typename Number>
Number ownCopy(Number key)
{
    return key;
}

QByteArray loweredUtf8(QStringView text)
{
    std::string bytes;
    appendLowered(bytes, text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// How often a byte turns up in the searched texts, roughly: the rarest byte of a query is
// looked for first.
int commonness(unsigned char c)
{
    static constexpr std::string_view lettersByFrequency = "zqjxkvbpgwyfmculdhrsnioate";
    if (c >= 0xC0) // leads a character; its continuation bytes vary more
        return 10;
    if (c >= 0x80)
        return 0;
    if (c >= 'a' && c <= 'z')
        return 1 + int(lettersByFrequency.find(char(c)));
    if (c >= '0' && c <= '9')
        return 20;
    if (c == ' ')
        return 40;
    return 15;
}

// A substring test that finds the query's rarest byte with memchr and compares the whole
// query only there.
class QueryMatcher {
public:
    explicit QueryMatcher(std::string_view query) : m_query(query)
    {
        for (size_t i = 1; i < query.size(); ++i) {
            if (commonness(query[i]) < commonness(query[m_anchor]))
                m_anchor = i;
        }
    }
    bool foundIn(std::string_view text) const
    {
        const size_t m = m_query.size();
        if (m == 0)
            return true;
        if (text.size() < m)
            return false;
        const char anchor = m_query[m_anchor];
        const char *p = text.data() + m_anchor;
        const char *last = text.data() + (text.size() - m) + m_anchor; // the last place it can be
        while (p <= last) {
            p = static_cast<const char *>(std::memchr(p, anchor, size_t(last - p) + 1));
            if (!p)
                return false;
            if (std::memcmp(p - m_anchor, m_query.data(), m) == 0)
                return true;
            ++p;
        }
        return false;
    }

private:
    std::string_view m_query;
    size_t m_anchor = 0;
};
} // namespace

void SearchIndex::plan(const AppDefinition &definition, const CollectionDefinition &collection)
{
    m_fields.clear();
    m_titleIsField = false;
    const QStringView titleKey = titleKeyOf(collection);
    const auto planOf = [&](const QString &key) {
        FieldPlan plan;
        plan.key = key;
        // formatFieldValue gives a field named "number" its stored text whatever its type.
        const FieldDefinition *field = key == u"number" ? nullptr : fieldDefinitionOf(collection, key);
        if (field)
            plan.way = isTextLike(field->type) ? Way::storedText : Way::perValue;
        return plan;
    };
    for (const FieldDefinition &f : collection.fields) {
        if (f.key == titleKey) {
            if (!m_titleIsField)
                m_fields.insert(m_fields.begin(), planOf(f.key));
            m_titleIsField = true;
        } else {
            m_fields.push_back(planOf(f.key));
        }
    }

    // Reference fields show the referenced record's title, which may follow references on.
    m_readCollections.clear();
    m_readsItself = false;
    QStringList toVisit{collection.key};
    while (!toVisit.isEmpty()) {
        const QString key = toVisit.takeFirst();
        const CollectionDefinition *c = findCollection(definition, key);
        if (!c)
            continue;
        for (const FieldDefinition &f : c->fields) {
            if (f.type != FieldType::ref || !f.refCollection)
                continue;
            const QString &target = *f.refCollection;
            m_readsItself = m_readsItself || target == collection.key;
            if (target != collection.key && !m_readCollections.contains(target)) {
                m_readCollections.append(target);
                toVisit.append(target);
            }
        }
    }
}

SearchIndex::Change SearchIndex::changeSince(const std::vector<TableMark> &marks, quint64 generation) const
{
    // Every change of a record bumps its table's generation and the store's by one step: when
    // the tables' steps add up to the store's, nothing else (settings, a reset) changed.
    quint64 steps = 0;
    bool ownChanged = false;
    for (const TableMark &mark : marks) {
        const auto old =
            std::find_if(m_marks.begin(), m_marks.end(), [&](const TableMark &m) { return m.key == mark.key; });
        quint64 step = mark.generation;
        if (old != m_marks.end()) {
            if (old->table != mark.table || old->generation > mark.generation)
                return Change::everything;
            step = mark.generation - old->generation;
        }
        if (step == 0)
            continue;
        if (mark.key == m_collectionKey)
            ownChanged = true;
        else if (m_readCollections.contains(mark.key))
            return Change::everything;
        steps += step;
    }
    for (const TableMark &old : m_marks) {
        if (std::none_of(marks.begin(), marks.end(), [&](const TableMark &m) { return m.key == old.key; }))
            return Change::everything;
    }
    if (steps != generation - m_generation)
        return Change::everything;
    if (!ownChanged)
        return Change::none;
    return m_readsItself ? Change::everything : Change::ownRecords;
}

void SearchIndex::realign(const Table *table, bool keepTexts)
{
    const qsizetype n = table ? table->size() : 0;
    QStringList ids;
    ids.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        ids.append(table->records()[i].id);
    std::vector<Entry> next(n);
    if (table && keepTexts) {
        const QList<Record> &records = table->records();
        for (qsizetype j = 0; j < qsizetype(m_entries.size()); ++j) {
            Entry &old = m_entries[j];
            if (!old.made())
                continue;
            const QString &id = m_ids[j];
            qsizetype at = j < n && ids[j] == id ? j : -1;
            if (at < 0) {
                if (const Record *r = table->find(id))
                    at = r - records.constData();
            }
            if (at >= 0 && !next[at].made() && records[at].values.isSharedWith(old.values))
                next[at] = std::move(old);
            else
                m_unusedBytes += old.length;
        }
    } else {
        m_texts.clear();
        m_partTexts.clear();
        m_unusedBytes = 0;
    }
    m_waiting.clear();
    m_nextWaiting = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!next[i].made())
            m_waiting.push_back(i);
    }
    m_ids = std::move(ids);
    m_entries = std::move(next);
}

void SearchIndex::sync(const AppDefinition &definition, const RecordStore &store,
                       const CollectionDefinition &collection)
{
    const bool sameSubject = m_synced && m_storeUid == store.uid() && m_definition == &definition
                             && m_collectionKey == collection.key;
    if (sameSubject && m_generation == store.generation())
        return;

    std::vector<TableMark> marks;
    for (const QString &key : store.tableKeys()) {
        const Table *t = store.findTable(key);
        marks.push_back(TableMark{key, t, t->generation()});
    }
    Change change = Change::everything;
    if (sameSubject) {
        change = changeSince(marks, store.generation());
    } else {
        m_definition = &definition;
        m_collectionKey = collection.key;
        plan(definition, collection);
    }
    if (change == Change::everything) {
        // They may show other records or settings.
        for (FieldPlan &plan : m_fields) {
            if (plan.way == Way::perValue)
                plan.texts = {};
        }
    }
    if (change != Change::none) {
        realign(store.findTable(collection.key), change == Change::ownRecords);
        m_recent.clear();
    }
    m_marks = std::move(marks);
    m_storeUid = store.uid();
    m_generation = store.generation();
    m_synced = true;
}

void SearchIndex::appendFieldText(const AppDefinition &definition, const RecordStore &store, const Record &record,
                                  const ValueFormatter &formatter, FieldPlan &plan, std::string &out)
{
    if (plan.way == Way::format) {
        appendLowered(out, formatFieldValue(definition, store, record, plan.key, formatter));
        return;
    }
    if (record.values.keys() != plan.keys) {
        plan.keys = record.values.keys();
        plan.at = plan.keys->indexOf(plan.key);
    }
    // Nothing stored shows as nothing, whatever the type.
    if (plan.at < 0)
        return;
    const Value &value = record.values.valueAt(plan.at);
    if (value.isNull())
        return;
    if (plan.way == Way::storedText) {
        if (value.isText())
            appendLowered(out, value.textView());
        else
            appendLowered(out, formatFieldValue(definition, store, record, plan.key, formatter));
        return;
    }

    // A field whose values seldom repeat is formatted every time from then on.
    ValueTexts &texts = plan.texts;
    if (++texts.lookups == 512 && texts.misses > texts.lookups / 2) {
        plan.way = Way::format;
        texts = {};
        appendLowered(out, formatFieldValue(definition, store, record, plan.key, formatter));
        return;
    }
    const auto lookUp = [&](auto &hash, const auto &key) {
        auto it = hash.constFind(key);
        if (it == hash.cend()) {
            ++texts.misses;
            it = hash.insert(ownCopy(key),
                             loweredUtf8(formatFieldValue(definition, store, record, plan.key, formatter)));
        }
        out.append(it->constData(), size_t(it->size()));
    };
    switch (value.kind()) {
    case Value::Kind::Int:
        lookUp(texts.ofInt, value.toInt());
        break;
    case Value::Kind::Double:
        lookUp(texts.ofDouble, std::bit_cast<quint64>(value.toDouble()));
        break;
    case Value::Kind::Text: {
        // Looked up without taking a reference on the text: pooled texts are shared by many
        // records, and threads making texts together would all write its count.
        const QStringView text = value.textView();
        lookUp(texts.ofText, QString::fromRawData(text.data(), text.size()));
        break;
    }
    default:
        appendLowered(out, formatFieldValue(definition, store, record, plan.key, formatter));
        break;
    }
}

void SearchIndex::appendText(const AppDefinition &definition, const RecordStore &store,
                             const CollectionDefinition &collection, const Record &record,
                             const ValueFormatter &formatter, std::vector<FieldPlan> &fields,
                             std::string &out) const
{
    const auto appendTitle = [&] {
        appendLowered(out, recordTitle(definition, store, &record, formatter));
        out.push_back(char(separator));
    };
    // The formatter reads the record's own collection; the plans are for this one.
    if (record.collection != collection.key) {
        appendTitle();
        const QStringView titleKey = titleKeyOf(collection);
        for (const FieldDefinition &f : collection.fields) {
            if (f.key == titleKey)
                continue;
            appendLowered(out, formatFieldValue(definition, store, record, f.key, formatter));
            out.push_back(char(separator));
        }
        return;
    }
    if (!m_titleIsField)
        appendTitle();
    for (FieldPlan &plan : fields) {
        const size_t start = out.size();
        appendFieldText(definition, store, record, formatter, plan, out);
        out.push_back(char(separator));
        // The title is its field's text unless that is empty.
        if (m_titleIsField && &plan == &fields.front() && out.size() == start + 1)
            appendTitle();
    }
}

std::string_view SearchIndex::textOf(const Entry &e) const
{
    const std::string &texts = e.part < 0 ? m_texts : m_partTexts[size_t(e.part)];
    return std::string_view(texts).substr(size_t(e.offset), size_t(e.length));
}

qsizetype SearchIndex::textBytes() const
{
    size_t bytes = m_texts.size();
    for (const std::string &part : m_partTexts)
        bytes += part.size();
    return qsizetype(bytes);
}

void SearchIndex::compact()
{
    std::string texts;
    texts.reserve(size_t(textBytes() - m_unusedBytes));
    for (Entry &e : m_entries) {
        if (!e.made())
            continue;
        const qsizetype at = qsizetype(texts.size());
        texts.append(textOf(e));
        e.offset = at;
        e.part = -1;
    }
    m_texts = std::move(texts);
    m_partTexts.clear();
    m_unusedBytes = 0;
}

void SearchIndex::makeWaitingOnThreads(const AppDefinition &definition, const RecordStore &store,
                                       const CollectionDefinition &collection, const Table &table)
{
    // The caller holds the GUI thread until every part is made, so nothing changes the store
    // meanwhile and the other threads only read it. Each thread has its own field plans (their
    // value caches grow) and its own text buffers; the parts are joined in order afterwards.
    struct alignas(64) Part { // apart, so that threads filling neighbours share no cache line
        std::string texts;
        std::vector<qsizetype> lengths;
        std::exception_ptr error;
    };
    const qsizetype first = m_nextWaiting;
    const qsizetype count = qsizetype(m_waiting.size()) - first;
    const qsizetype partCount = (count + recordsPerPart - 1) / recordsPerPart;
    std::vector<Part> parts(static_cast<size_t>(partCount));
    std::atomic<qsizetype> nextPart{0};
    const QList<Record> &records = table.records();
    const auto makeParts = [&](std::vector<FieldPlan> &fields, const ValueFormatter &formatter) {
        for (qsizetype p = nextPart++; p < partCount; p = nextPart++) {
            Part &part = parts[size_t(p)];
            try {
                const qsizetype end = std::min(count, (p + 1) * recordsPerPart);
                part.lengths.reserve(size_t(end - p * recordsPerPart));
                for (qsizetype k = p * recordsPerPart; k < end; ++k) {
                    const size_t before = part.texts.size();
                    appendText(definition, store, collection, records[m_waiting[size_t(first + k)]], formatter,
                               fields, part.texts);
                    part.lengths.push_back(qsizetype(part.texts.size() - before));
                }
                part.texts.shrink_to_fit(); // kept as it is: the copy is made here, not on the caller's thread
            } catch (...) {
                part.error = std::current_exception();
            }
        }
    };

    // Only threads free right now help: one busy with a save must not hold the keystroke.
    const int wanted = int(std::min<qsizetype>(partCount - 1, QThread::idealThreadCount() - 1));
    struct Helper {
        std::vector<FieldPlan> fields;
        ValueFormatter formatter;
    };
    const ValueFormatter formatter = formatterOf(definition, store);
    std::vector<Helper> helpers;
    helpers.reserve(size_t(std::max(wanted, 0)));
    for (int h = 0; h < wanted; ++h) {
        // Its own currency text too: every money text starts from a copy of it.
        helpers.push_back(
            {m_fields, {QString(formatter.currency.constData(), formatter.currency.size()), formatter.decimals}});
    }
    QSemaphore finished;
    int started = 0;
    for (Helper &helper : helpers) {
        if (!QThreadPool::globalInstance()->tryStart([&makeParts, &finished, &helper] {
                makeParts(helper.fields, helper.formatter);
                finished.release();
            }))
            break;
        ++started;
    }
    makeParts(m_fields, formatter);
    finished.acquire(started);

    for (const Part &part : parts) {
        if (part.error)
            std::rethrow_exception(part.error);
    }
    qsizetype k = first;
    for (Part &part : parts) {
        const int at = int(m_partTexts.size());
        m_partTexts.push_back(std::move(part.texts));
        qsizetype offset = 0;
        for (qsizetype length : part.lengths) {
            const qsizetype i = m_waiting[size_t(k++)];
            Entry &e = m_entries[size_t(i)];
            e.values = records[i].values;
            e.part = at;
            e.offset = offset;
            e.length = length;
            offset += length;
        }
    }
    m_nextWaiting = k;
}

bool SearchIndex::build(const AppDefinition &definition, const RecordStore &store,
                        const CollectionDefinition &collection, QDeadlineTimer deadline)
{
    sync(definition, store, collection);
    const Table *table = store.findTable(collection.key);
    if (deadline.isForever() && qsizetype(m_waiting.size()) - m_nextWaiting >= threadsFrom)
        makeWaitingOnThreads(definition, store, collection, *table);
    const ValueFormatter formatter = formatterOf(definition, store);
    int sinceClock = 0;
    while (m_nextWaiting < qsizetype(m_waiting.size())) {
        const qsizetype i = m_waiting[m_nextWaiting];
        const Record &record = table->records()[i];
        Entry &e = m_entries[i];
        const size_t offset = m_texts.size();
        try {
            appendText(definition, store, collection, record, formatter, m_fields, m_texts);
        } catch (...) {
            m_texts.resize(offset);
            throw;
        }
        e.values = record.values;
        e.part = -1;
        e.offset = qsizetype(offset);
        e.length = qsizetype(m_texts.size() - offset);
        ++m_nextWaiting;
        if (++sinceClock == entriesPerClockCheck) {
            sinceClock = 0;
            if (deadline.hasExpired())
                break;
        }
    }
    if (m_nextWaiting < qsizetype(m_waiting.size()))
        return false;
    m_waiting.clear();
    m_nextWaiting = 0;
    if (m_unusedBytes > textBytes() / 2)
        compact();
    return true;
}

void SearchIndex::clear()
{
    m_ids.clear();
    m_entries.clear();
    m_texts.clear();
    m_partTexts.clear();
    m_unusedBytes = 0;
    m_waiting.clear();
    m_nextWaiting = 0;
    m_recent.clear();
    m_marks.clear();
    m_definition = nullptr;
    m_collectionKey.clear();
    m_synced = false;
}

bool SearchIndex::canSearch(const QString &query)
{
    return !query.contains(QChar(separator));
}

QList<qsizetype> SearchIndex::shownPositions(const AppDefinition &definition, const RecordStore &store,
                                             const CollectionDefinition &collection, const CollectionListState &state)
{
    build(definition, store, collection);
    const Table *table = store.findTable(collection.key);
    if (!table)
        return {};
    Q_ASSERT(qsizetype(m_entries.size()) == table->size());

    const FieldDefinition *filterField = filterFieldOf(collection);
    const QString filter = filterField ? state.filterValue : QString();
    const QString query = state.searchText.toLower();

    // A record holding the query holds every part of it: a result for a part is narrowed.
    const Result *base = nullptr;
    for (const Result &r : m_recent) {
        if (r.filter != filter || !query.contains(r.query))
            continue;
        if (!base || r.positions.size() < base->positions.size()
            || (r.positions.size() == base->positions.size() && r.query.size() > base->query.size()))
            base = &r;
    }
    QList<qsizetype> matches;
    if (base && base->query == query) {
        matches = base->positions;
    } else {
        const QList<Record> &records = table->records();
        std::string bytes;
        appendUtf8(bytes, query);
        const QueryMatcher matcher(bytes);
        const auto found = [&](qsizetype i) {
            return matcher.foundIn(textOf(m_entries[i]));
        };
        if (base) {
            matches.reserve(base->positions.size());
            for (qsizetype i : base->positions) {
                if (found(i))
                    matches.append(i);
            }
        } else {
            for (qsizetype i = 0; i < records.size(); ++i) {
                if (!filter.isEmpty() && !matchesStatusFilter(records[i], *filterField, filter))
                    continue;
                if (found(i))
                    matches.append(i);
            }
        }
        if (m_recent.size() == maxRecentResults)
            m_recent.erase(m_recent.begin());
        m_recent.push_back(Result{query, filter, matches});
    }
    if (collection.newestFirst)
        std::reverse(matches.begin(), matches.end());
    return matches;
}
