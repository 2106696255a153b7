#include "screens/search_index.h"

#include "model/accessors.h"
#include "text/value_formatter.h"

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
    const size_t at = out.size();
    out.resize(at + size_t(n));
    char *d = out.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0x80) {
            out.resize(at);
            appendUtf8(out, piece.toString().toLower());
            return;
        }
        d[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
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
        if (!field)
            return plan;
        if (isTextLike(field->type)) {
            plan.way = Way::storedText;
        } else if (PlainFieldFormat::handles(field->type)) {
            plan.plain.emplace(*field);
            // A date is read from its text: each distinct one is read once.
            plan.way = field->type == FieldType::date ? Way::perValue : Way::plain;
        } else if (field->type == FieldType::choice || field->type == FieldType::toggle) {
            plan.way = Way::perValue;
            plan.translated = true;
        }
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
    // What the threads made so far is taken in while the entries are still lined up with it.
    finishJob(nullptr, nullptr, nullptr);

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

SearchIndex::Maker SearchIndex::makerOf(const AppDefinition *definition, const RecordStore *store,
                                        const CollectionDefinition &collection, const ValueFormatter &formatter,
                                        std::vector<FieldPlan> *fields) const
{
    Maker maker;
    maker.definition = store ? definition : nullptr;
    maker.store = store;
    maker.collection = store ? &collection : nullptr;
    maker.table = store ? store->findTable(collection.key) : nullptr;
    maker.collectionKey = collection.key;
    maker.titleIsField = m_titleIsField;
    // Its own currency text: threads taking references on one text would all write its count.
    maker.formatter = {QString(formatter.currency.constData(), formatter.currency.size()), formatter.decimals};
    appendLowered(maker.currency, formatter.currency);
    maker.fields = fields;
    for (FieldPlan &plan : *fields)
        plan.recent = {};
    return maker;
}

bool SearchIndex::appendFieldText(Maker &maker, FieldPlan &plan, const Record *record, const Values &values,
                                  std::string &out)
{
    // With the store there is the record too.
    const auto formatted = [&] {
        appendLowered(out, formatFieldValue(*maker.definition, *maker.store, *record, plan.key, maker.formatter));
    };
    if (plan.way == Way::format) {
        if (!maker.store)
            return false;
        formatted();
        return true;
    }
    // Only a shared list lives on to be known again by its address.
    if (values.keys() != plan.keys || !values.keys()->isShared()) {
        plan.keys = values.keys();
        plan.at = plan.keys->indexOf(plan.key);
    }
    // Nothing stored shows as nothing, whatever the type.
    if (plan.at < 0)
        return true;
    const Value &value = values.valueAt(plan.at);
    if (value.isNull())
        return true;
    const auto appendPlain = [&](std::string &to) {
        PlainFieldText &shown = maker.shown;
        plan.plain->format(value, maker.formatter, shown);
        if (shown.withCurrency) {
            to.append(maker.currency);
            to.push_back(' ');
        }
        const size_t at = to.size();
        to.append(shown.ascii);
        for (size_t i = at; i < to.size(); ++i) {
            if (to[i] >= 'A' && to[i] <= 'Z')
                to[i] = char(to[i] + 32);
        }
    };
    switch (plan.way) {
    case Way::storedText:
        if (value.isText()) {
            appendLowered(out, value.textView());
            return true;
        }
        if (!maker.store)
            return false;
        formatted();
        return true;
    case Way::plain:
        appendPlain(out);
        return true;
    case Way::perValue:
    case Way::format:
        break;
    }

    // A field whose values seldom repeat is formatted every time from then on.
    ValueTexts &texts = plan.texts;
    const bool mayLearn = maker.store || !plan.translated;
    if (mayLearn && ++texts.lookups == 512 && texts.misses > texts.lookups / 2) {
        plan.way = plan.translated ? Way::format : Way::plain;
        texts = {};
        plan.recent = {};
        return appendFieldText(maker, plan, record, values, out);
    }
    bool found = true;
    const auto lookUp = [&](auto &hash, const auto &key) {
        auto it = hash.constFind(key);
        if (it == hash.cend()) {
            if (!mayLearn) {
                found = false;
                return;
            }
            ++texts.misses;
            std::string text;
            if (plan.translated)
                appendLowered(text, formatFieldValue(*maker.definition, *maker.store, *record, plan.key, maker.formatter));
            else
                appendPlain(text);
            it = hash.insert(ownCopy(key), QByteArray(text.data(), qsizetype(text.size())));
        }
        out.append(it->constData(), size_t(it->size()));
    };
    switch (value.kind()) {
    case Value::Kind::Bool:
        lookUp(texts.ofBool, value.toBool());
        break;
    case Value::Kind::Int:
        lookUp(texts.ofInt, value.toInt());
        break;
    case Value::Kind::Double:
        lookUp(texts.ofDouble, std::bit_cast<quint64>(value.toDouble()));
        break;
    case Value::Kind::Text: {
        const QStringView text = value.textView();
        FieldPlan::Recent &recent = plan.recent[(quintptr(text.data()) >> 4) % plan.recent.size()];
        if (recent.data == text.data() && recent.size == text.size()) {
            out.append(recent.text);
            break;
        }
        // Looked up without taking a reference on the text: pooled texts are shared by many
        // records, and threads making texts together would all write its count.
        const size_t before = out.size();
        lookUp(texts.ofText, QString::fromRawData(text.data(), text.size()));
        if (found) {
            recent.data = text.data();
            recent.size = text.size();
            recent.text.assign(out, before);
        }
        break;
    }
    default:
        if (plan.translated) {
            if (!maker.store)
                return false;
            formatted();
        } else {
            appendPlain(out);
        }
        break;
    }
    return found;
}

bool SearchIndex::appendText(Maker &maker, const Record *record, const Values &values, std::string &out)
{
    const size_t start = out.size();
    const auto leave = [&] {
        out.resize(start);
        return false;
    };
    const auto appendTitle = [&] {
        if (!maker.store)
            return false;
        appendLowered(out, recordTitle(*maker.definition, *maker.store, record, maker.formatter));
        out.push_back(char(separator));
        return true;
    };
    // The formatter reads the record's own collection; the plans are for this one. (Jobs
    // leave such records out.)
    if (record && record->collection != maker.collectionKey) {
        if (!appendTitle())
            return leave();
        const QStringView titleKey = titleKeyOf(*maker.collection);
        for (const FieldDefinition &f : maker.collection->fields) {
            if (f.key == titleKey)
                continue;
            appendLowered(out, formatFieldValue(*maker.definition, *maker.store, *record, f.key, maker.formatter));
            out.push_back(char(separator));
        }
        return true;
    }
    if (!maker.titleIsField && !appendTitle())
        return leave();
    std::vector<FieldPlan> &fields = *maker.fields;
    for (FieldPlan &plan : fields) {
        const size_t fieldStart = out.size();
        if (!appendFieldText(maker, plan, record, values, out))
            return leave();
        out.push_back(char(separator));
        // The title is its field's text unless that is empty.
        if (maker.titleIsField && &plan == &fields.front() && out.size() == fieldStart + 1 && !appendTitle())
            return leave();
    }
    return true;
}

void SearchIndex::learnChoices(const AppDefinition &definition, const RecordStore &store,
                               const CollectionDefinition &collection, const ValueFormatter &formatter)
{
    // The texts of every option, so that a thread without the language finds them.
    for (FieldPlan &plan : m_fields) {
        const FieldDefinition *field = fieldDefinitionOf(collection, plan.key);
        if (!plan.translated || plan.way != Way::perValue || !field)
            continue;
        const auto learn = [&](auto &hash, const auto &key, const Value &value) {
            if (hash.contains(key))
                return;
            const Record probe(collection.key, QString(), Values{{plan.key, value}});
            const QByteArray text = loweredUtf8(formatFieldValue(definition, store, probe, plan.key, formatter));
            hash.insert(key, text);
        };
        if (field->type == FieldType::toggle) {
            learn(plan.texts.ofBool, true, Value(true));
            learn(plan.texts.ofBool, false, Value(false));
        }
        for (const QString &option : field->options)
            learn(plan.texts.ofText, option, Value(option));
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

// Making the waiting texts on threads. Each part of them is made by whichever thread takes
// it first, the GUI thread included when it waits for them.
struct SearchIndex::Job {
    struct alignas(64) Part { // apart, so that threads filling neighbours share no cache line
        std::string texts;
        std::vector<qsizetype> lengths; // -1: left waiting
        bool failed = false;
    };

    // The records' values when it began, shared with theirs: a change of the table then
    // copies nothing, and nothing here changes while threads read it.
    std::vector<qsizetype> positions;
    std::vector<Values> values;
    std::vector<qsizetype> leftOut; // records of another collection, for the GUI thread
    qsizetype partCount = 0;
    std::vector<Part> parts;
    std::atomic<qsizetype> nextPart{0};
    std::atomic<qsizetype> settled{0};
    std::atomic<bool> stopped{false};
    int threads = 0; // pool threads started for it

    bool allSettled() const { return settled.load(std::memory_order_acquire) == partCount; }

    void run(Maker *maker)
    {
        for (qsizetype p = nextPart++; p < partCount; p = nextPart++) {
            if (maker && !stopped.load(std::memory_order_relaxed))
                make(*maker, parts[size_t(p)], p);
            if (settled.fetch_add(1, std::memory_order_acq_rel) + 1 == partCount)
                settled.notify_all();
        }
    }

    void make(Maker &maker, Part &part, qsizetype p)
    {
        try {
            const qsizetype begin = p * recordsPerPart;
            const qsizetype end = std::min(qsizetype(positions.size()), begin + recordsPerPart);
            part.lengths.reserve(size_t(end - begin));
            // Made in the thread's own buffer, which stops growing after its first part, then
            // kept in one of the exact size.
            std::string &texts = maker.scratch;
            texts.clear();
            for (qsizetype k = begin; k < end; ++k) {
                // A thread with the store runs while the GUI thread waits: the table is as it was.
                const Record *record = maker.table ? &maker.table->records().at(positions[size_t(k)]) : nullptr;
                const size_t before = texts.size();
                const bool made = appendText(maker, record, values[size_t(k)], texts);
                part.lengths.push_back(made ? qsizetype(texts.size() - before) : -1);
            }
            part.texts.assign(texts);
        } catch (...) {
            // Left waiting: the GUI thread makes them again and meets the failure itself.
            part.failed = true;
        }
    }
};

namespace {
// A pool thread's own field plans (their value caches grow) and what it reads.
template<typename Maker, typename FieldPlan>
struct Helper {
    std::vector<FieldPlan> fields;
    Maker maker;
};
} // namespace

SearchIndex::~SearchIndex()
{
    finishJob(nullptr, nullptr, nullptr);
}

void SearchIndex::startJob(const Table &table)
{
    auto job = std::make_shared<Job>();
    const QList<Record> &records = table.records();
    const qsizetype count = qsizetype(m_waiting.size()) - m_nextWaiting;
    job->positions.reserve(size_t(count));
    job->values.reserve(size_t(count));
    for (qsizetype k = m_nextWaiting; k < qsizetype(m_waiting.size()); ++k) {
        const qsizetype i = m_waiting[size_t(k)];
        const Record &record = records.at(i);
        if (record.collection != m_collectionKey) {
            job->leftOut.push_back(i);
            continue;
        }
        job->positions.push_back(i);
        job->values.push_back(record.values);
    }
    job->partCount = (qsizetype(job->positions.size()) + recordsPerPart - 1) / recordsPerPart;
    job->parts.resize(size_t(job->partCount));
    m_job = std::move(job);
}

void SearchIndex::finishJob(const AppDefinition *definition, const RecordStore *store,
                            const CollectionDefinition *collection)
{
    if (!m_job)
        return;
    const std::shared_ptr<Job> job = std::move(m_job); // m_job is empty from here on
    if (store) {
        // The GUI thread waits for every part, so nothing changes the store meanwhile and the
        // threads that help now may read it. Only threads free right now help: one busy with
        // a save must not hold the keystroke.
        const ValueFormatter formatter = formatterOf(*definition, *store);
        const qsizetype left = job->partCount - job->nextPart.load();
        const qsizetype wanted = std::min<qsizetype>(left - 1, QThread::idealThreadCount() - 1 - job->threads);
        for (qsizetype h = 0; h < wanted; ++h) {
            auto helper = std::make_shared<Helper<Maker, FieldPlan>>();
            helper->fields = m_fields;
            helper->maker = makerOf(definition, store, *collection, formatter, &helper->fields);
            if (!QThreadPool::globalInstance()->tryStart([job, helper] { job->run(&helper->maker); }))
                break;
        }
        Maker own = makerOf(definition, store, *collection, formatter, &m_fields);
        job->run(&own);
    } else {
        job->stopped = true;
        job->run(nullptr); // settles the parts no thread began
    }
    for (qsizetype s = job->settled.load(std::memory_order_acquire); s != job->partCount;
         s = job->settled.load(std::memory_order_acquire))
        job->settled.wait(s, std::memory_order_acquire);

    // The texts go into the entries; what was not made waits again.
    std::vector<qsizetype> waiting = std::move(job->leftOut);
    for (qsizetype p = 0; p < job->partCount; ++p) {
        Job::Part &part = job->parts[size_t(p)];
        const qsizetype begin = p * recordsPerPart;
        const qsizetype end = std::min(qsizetype(job->positions.size()), begin + recordsPerPart);
        const int at = int(m_partTexts.size());
        qsizetype offset = 0;
        bool kept = false;
        for (qsizetype k = begin; k < end; ++k) {
            const qsizetype i = job->positions[size_t(k)];
            const size_t j = size_t(k - begin);
            const qsizetype length = !part.failed && j < part.lengths.size() ? part.lengths[j] : -1;
            if (length < 0) {
                waiting.push_back(i);
                continue;
            }
            Entry &e = m_entries[size_t(i)];
            e.values = std::move(job->values[size_t(k)]);
            e.part = at;
            e.offset = offset;
            e.length = length;
            offset += length;
            kept = true;
        }
        if (kept)
            m_partTexts.push_back(std::move(part.texts));
    }
    m_waiting = std::move(waiting);
    m_nextWaiting = 0;
}

bool SearchIndex::makeInBackground(const AppDefinition &definition, const RecordStore &store,
                                   const CollectionDefinition &collection)
{
    sync(definition, store, collection);
    if (m_job)
        return true;
    const Table *table = store.findTable(collection.key);
    // Texts that show other records, or a title that is not a field, need the store.
    if (!table || qsizetype(m_waiting.size()) - m_nextWaiting < threadsFrom || !m_titleIsField
        || !m_readCollections.isEmpty() || m_readsItself)
        return false;
    const ValueFormatter formatter = formatterOf(definition, store);
    learnChoices(definition, store, collection, formatter);
    auto helper = std::make_shared<Helper<Maker, FieldPlan>>();
    helper->fields = m_fields;
    helper->maker = makerOf(nullptr, nullptr, collection, formatter, &helper->fields);
    startJob(*table);
    if (!QThreadPool::globalInstance()->tryStart([job = m_job, helper] { job->run(&helper->maker); })) {
        m_job.reset();
        return false;
    }
    m_job->threads = 1;
    return true;
}

bool SearchIndex::build(const AppDefinition &definition, const RecordStore &store,
                        const CollectionDefinition &collection, QDeadlineTimer deadline)
{
    sync(definition, store, collection);
    const Table *table = store.findTable(collection.key);
    if (m_job) {
        if (!deadline.isForever() && !m_job->allSettled())
            return false;
        finishJob(&definition, &store, &collection);
    }
    if (deadline.isForever() && qsizetype(m_waiting.size()) - m_nextWaiting >= threadsFrom) {
        startJob(*table);
        finishJob(&definition, &store, &collection);
    }
    Maker maker = makerOf(&definition, &store, collection, formatterOf(definition, store), &m_fields);
    int sinceClock = 0;
    while (m_nextWaiting < qsizetype(m_waiting.size())) {
        const qsizetype i = m_waiting[m_nextWaiting];
        const Record &record = table->records()[i];
        Entry &e = m_entries[i];
        const size_t offset = m_texts.size();
        try {
            [[maybe_unused]] const bool made = appendText(maker, &record, record.values, m_texts);
            Q_ASSERT(made); // with the store nothing is left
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
    finishJob(nullptr, nullptr, nullptr);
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
