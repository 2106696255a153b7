/*
 * Free functions over a RecordStore, in four groups: store operations that forward to the store,
 * lenient reads that turn stored Values into text, numbers and dates, lookups across collections,
 * and the making of new records. Numbers go through the strict grammar of parseStrictNumber. Dates
 * go through parseIso, which tries a yyyy-MM-dd fast path and otherwise an ISO-style pattern with
 * optional time and zone; tryParseDateTime then places the parts in UTC or local time. newRecord
 * relies on newRecordId, which advances the store's id sequence, and on todayDate, which reads
 * Clock.
 */
#include "model/accessors.h"

#include "model/clock.h"
#include "text/translate.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

Table &tableFor(RecordStore &store, const QString &collection)
{
    return store.tableFor(collection);
}

QList<Record> recordsOf(RecordStore &store, const QString &collection)
{
    return store.tableFor(collection).records();
}

const QList<Record> &recordsOf(const RecordStore &store, const QString &collection)
{
    // A function-local static, so a reference can still be returned when the collection has no
    // table; it lives for the whole process.
    static const QList<Record> none;
    const Table *table = store.findTable(collection);
    return table ? table->records() : none;
}

void putRecord(RecordStore &store, Record record)
{
    store.putRecord(std::move(record));
}

void removeRecord(RecordStore &store, const Record &record)
{
    store.removeRecord(record);
}

QString nextNumber(RecordStore &store, const QString &counterName, const QString &prefix)
{
    const qint64 last = store.counter(counterName);
    // Refused before adding, since last + 1 would overflow qint64.
    if (last == std::numeric_limits<qint64>::max())
        throw UserError(translate(QStringLiteral("No new number can be given: the numbering has reached its largest number.")));
    const qint64 n = last + 1;
    store.setCounter(counterName, n);
    // Marks the counters as changed in the store's dirty set, so the new counter is treated like a
    // changed record.
    store.dirty.add(RecordStore::countersKey);
    // The width 4 is a minimum: last 41 with prefix "INV-" gives "INV-0042", and 12345 keeps all
    // five digits.
    return prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString newRecordId(RecordStore &store)
{
    const qint64 micros = Clock::nowMicrosSinceEpoch();
    // The sequence goes up on every call, so two ids made in the same microsecond still differ.
    const qint64 seq = store.idSequence++;
    return QString::number(micros, 36) + QString::number(seq, 36);
}

void resetStore(RecordStore &store)
{
    store.reset();
}

QString textValue(const Record &record, QStringView key)
{
    const Value *v = record.values.find(key);
    return v ? v->textForm() : QString();
}

std::optional<double> parseStrictNumber(QStringView text)
{
    // Optional sign, digits with an optional decimal point, optional exponent; any length.
    text = text.trimmed();
    const qsizetype n = text.size();
    if (n == 0)
        return std::nullopt;
    qsizetype i = 0;
    // Past the end this gives 0, which matches none of the characters tested, so the scan needs no
    // bounds checks.
    auto at = [&](qsizetype k) { return k < n ? text[k].unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    // The decimal exponent of the first non-zero digit, to tell overflow from underflow.
    qint64 leadExponent = 0;
    bool seenNonZero = false;
    qsizetype digits = 0;
    while (isDigit(at(i))) {
        if (seenNonZero)
            ++leadExponent;
        else if (at(i) != u'0')
            seenNonZero = true;
        ++i;
        ++digits;
    }
    if (at(i) == u'.') {
        ++i;
        while (isDigit(at(i))) {
            if (!seenNonZero) {
                --leadExponent;
                seenNonZero = at(i) != u'0';
            }
            ++i;
            ++digits;
        }
    }
    // A lone ".", a sign alone, or a leading "e" has no digits and is refused.
    if (digits == 0)
        return std::nullopt;
    qint64 exponent = 0;
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        const bool negativeExponent = at(i) == u'-';
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        qsizetype expDigits = 0;
        while (isDigit(at(i))) {
            // Held far beyond any double's range, so it cannot overflow.
            exponent = std::min<qint64>(exponent * 10 + (at(i) - u'0'), 1'000'000'000);
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, such as "12abc", a comma or inner spaces, makes the whole text fail.
    if (i != n)
        return std::nullopt;
    const qsizetype start = text[0] == u'+' ? 1 : 0; // from_chars takes no plus sign
    // from_chars reads narrow chars; the grammar above has already limited the text to digits,
    // sign, point and exponent.
    QVarLengthArray<char, 64> buf;
    buf.reserve(n - start);
    for (qsizetype k = start; k < n; ++k)
        buf.append(char(text[k].unicode()));
    double d = 0;
    const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number we accept.
        if (leadExponent + exponent > 0)
            return std::nullopt;
        return 0.0;
    }
    if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

double numberOf(const Value &value)
{
    // A stored infinity or NaN reads as 0.
    if (value.isNumber()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    // Texts use the strict grammar, so "12,5" or "1 000" read as 0.
    if (value.isText())
        return parseStrictNumber(value.textView()).value_or(0.0);
    if (value.isNull())
        return 0.0;
    // Values that are neither number, text nor null are read through their text form.
    return parseStrictNumber(value.textForm()).value_or(0.0);
}

double numberValue(const Record &record, QStringView key)
{
    const Value *v = record.values.find(key);
    return v ? numberOf(*v) : 0.0;
}

std::optional<QDate> dateValue(const Record &record, QStringView key)
{
    const Value *v = record.values.find(key);
    // An absent field is passed on as a default Value, not refused here.
    return toDateOnly(v ? *v : Value());
}

namespace {
// Astronomical years (0 is 1 BC) onto QDate's, which has no year 0.
QDate makeRolledDate(qint64 year, int month, int day)
{
    // Astronomical 0 becomes QDate's -1, and -44 becomes -45.
    const int y = int(year <= 0 ? year - 1 : year);
    // Days 1 to 28 exist in every month, so these dates are built directly.
    if (month >= 1 && month <= 12 && day >= 1 && day <= 28)
        return QDate(y, month, day);
    // Anything else is rolled from 1 January. Month 2 day 30 of 2023 gives 1 February plus 29
    // days, which is 2 March. Month 13 gives January of the next year, and day 0 gives the last
    // day of the month before.
    const QDate first(y, 1, 1);
    // A year outside QDate's range gives an invalid date.
    if (!first.isValid())
        return {};
    return first.addMonths(month - 1).addDays(day - 1);
}

int digitAt(QStringView s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}
} // namespace

namespace {
struct IsoParts {
    QDate date;
    qint64 msecs = 0;                  // time of day, may pass 24 hours
    std::optional<qint64> utcOffsetMs; // set when a zone was given
};

std::optional<IsoParts> parseIso(QStringView text)
{
    // Fast path: the stored form yyyy-MM-dd.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        // The eight digit positions skip the two dashes. A non-digit anywhere sends the text on to
        // the pattern below.
        int v[8];
        const qsizetype pos[8] = {0, 1, 2, 3, 5, 6, 8, 9};
        bool ok = true;
        for (int k = 0; k < 8 && ok; ++k)
            ok = (v[k] = digitAt(text, pos[k])) >= 0;
        if (ok) {
            const QDate d = makeRolledDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5],
                                           v[6] * 10 + v[7]);
            // An invalid date here is refused outright, without trying the pattern.
            if (!d.isValid())
                return std::nullopt;
            return IsoParts{d, 0, std::nullopt};
        }
    }
    // Groups: 1 is the year (signed, 4 to 6 digits); 2 and 3 are month and day, with optional
    // dashes; 4 to 7 are hour, minute, second and fraction, after "T" or a space; 8 is the whole
    // zone; 9 is its sign; 10 and 11 are its hours and minutes. A "Z" sets 8 but not 9.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    IsoParts parts;
    parts.date = makeRolledDate(m.capturedView(1).toLongLong(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!parts.date.isValid())
        return std::nullopt;
    if (m.hasCaptured(4)) {
        // Hours and minutes are not range-checked, so "25:00" adds more than a day, as IsoParts
        // allows.
        parts.msecs += m.capturedView(4).toLongLong() * 3600000;
        if (m.hasCaptured(5))
            parts.msecs += m.capturedView(5).toLongLong() * 60000;
        if (m.hasCaptured(6))
            parts.msecs += m.capturedView(6).toLongLong() * 1000;
        if (m.hasCaptured(7)) {
            // The fraction is cut or padded to milliseconds: ".5" gives 500 and ".12345" gives
            // 123.
            QString ms = m.capturedView(7).left(3).toString();
            while (ms.size() < 3)
                ms += QLatin1Char('0');
            parts.msecs += ms.toLongLong();
        }
    }
    if (m.hasCaptured(8)) {
        qint64 offset = 0;
        // With "Z" there is no sign, so the offset stays 0. "+05:30" gives 5·3600000 + 30·60000 =
        // 19800000.
        if (m.hasCaptured(9)) {
            offset = m.capturedView(10).toLongLong() * 3600000
                     + (m.hasCaptured(11) ? m.capturedView(11).toLongLong() * 60000 : 0);
            if (m.capturedView(9) == u"-")
                offset = -offset;
        }
        parts.utcOffsetMs = offset;
    }
    return parts;
}
} // namespace

namespace {
// The local date-time of the given wall clock. A time that the zone skips (a daylight-saving
// gap) moves forward by the gap, so a skipped midnight gives the first valid time after it.
QDateTime localFromWallClock(QDate date, QTime time)
{
    const QDateTime local(date, time);
    if (local.isValid())
        return local;
    // Otherwise the wall-clock fields are read as if they were UTC. The offset two days earlier
    // stands for the offset before the gap, and subtracting it gives the instant, shown in local
    // time. With +1 before a gap that skips 02:00–03:00, 02:30 gives 01:30 UTC, which is 03:30
    // local.
    const QDateTime wall(date, time, Qt::UTC);
    const int offsetBeforeGap = wall.addDays(-2).toLocalTime().offsetFromUtc();
    return wall.addSecs(-offsetBeforeGap).toLocalTime();
}
} // namespace

std::optional<QDateTime> tryParseDateTime(QStringView text)
{
    const auto parts = parseIso(text);
    if (!parts)
        return std::nullopt;
    if (parts->utcOffsetMs)
        return QDateTime(parts->date, QTime(0, 0), Qt::UTC).addMSecs(parts->msecs - *parts->utcOffsetMs);
    // From the wall-clock fields: adding the time to midnight would count a daylight-saving
    // change on that day. A time of day past 24 hours runs into the following days.
    constexpr qint64 msecsPerDay = 86400000;
    // A time of 25:00 moves the date on by one day and leaves 01:00.
    const QDate date = parts->date.addDays(parts->msecs / msecsPerDay);
    const QDateTime local = localFromWallClock(date, QTime::fromMSecsSinceStartOfDay(int(parts->msecs % msecsPerDay)));
    if (!local.isValid())
        return std::nullopt;
    return local;
}

std::optional<QDate> toDateOnly(const Value &value)
{
    if (value.isDate())
        return value.date();
    // Values that are not dates are judged by their text. Only the first ten characters are
    // parsed, so "2024-03-05T10:00" gives 5 March 2024 through the fast path.
    const QString text = value.textForm();
    if (text.size() < 10)
        return std::nullopt;
    // Ten characters never hold a time of day, so the calendar date is the answer and no
    // (costly) local date-time needs to be made.
    const auto parts = parseIso(QStringView(text).left(10));
    if (!parts)
        return std::nullopt;
    return parts->date;
}

const Record *referencedRecord(const RecordStore &store, const QString &collection, const Value &id)
{
    // The id is matched by its text form; a null id or a missing table finds nothing.
    if (id.isNull())
        return nullptr;
    const Table *table = store.findTable(collection);
    if (!table)
        return nullptr;
    return table->find(id.textForm());
}

QList<Record> childRecords(const RecordStore &store, const QString &collection, QStringView field,
                           const Value &value)
{
    QList<Record> out;
    const Table *table = store.findTable(collection);
    if (!table)
        return out;
    for (const Record &r : *table) {
        // An absent value reads as nothing, so it matches a search for nothing.
        const Value *v = r.values.find(field);
        if (v ? *v == value : value.isNull())
            out.append(r);
    }
    return out;
}

QList<RecordReference> referencesTo(const AppDefinition &definition, const RecordStore &store,
                                    const Record &record)
{
    QList<RecordReference> out;
    // Every ref field of every collection that points at the record's collection is scanned. A
    // record that refers through two such fields appears once for each field.
    const Value target(record.id);
    for (const CollectionDefinition &c : definition.collections) {
        for (const FieldDefinition &f : c.fields) {
            if (f.type != FieldType::ref || f.refCollection != record.collection)
                continue;
            const Table *table = store.findTable(c.key);
            if (!table)
                continue;
            for (const Record &r : *table) {
                const Value *v = r.values.find(f.key);
                if (v && *v == target)
                    out.append(RecordReference{&c, r});
            }
        }
    }
    return out;
}

const CollectionDefinition &collectionDefinitionOf(const AppDefinition &definition, QStringView key)
{
    for (const CollectionDefinition &c : definition.collections)
        if (c.key == key)
            return c;
    // An unknown key throws, whereas fieldDefinitionOf returns null for an unknown field.
    throw std::logic_error("No element");
}

const FieldDefinition *fieldDefinitionOf(const CollectionDefinition &collection, QStringView key)
{
    for (const FieldDefinition &f : collection.fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

int astronomicalYear(QDate date)
{
    // QDate's year -1 (1 BC) becomes 0.
    return date.year() < 0 ? date.year() + 1 : date.year();
}

QString isoDate(QDate date)
{
    const int y = astronomicalYear(date);
    // QDate year -45 gives "-0044"; years past 9999 keep all their digits.
    const QString year = y < 0 ? QStringLiteral("-%1").arg(-y, 4, 10, QLatin1Char('0'))
                               : QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3")
        .arg(year)
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate todayDate()
{
    // The date of Clock::now, so a Clock::Scope fixes what "today" means.
    return Clock::now().date();
}

bool recordIsNew(const RecordStore &store, const Record &record)
{
    const Table *table = store.findTable(record.collection);
    // A record counts as new when its collection has no table yet, or its table lacks the record's
    // id.
    return !table || !table->contains(record.id);
}

Record newRecord(RecordStore &store, const CollectionDefinition &collection, const Values &initial)
{
    // Takes a fresh id, which uses up one number of the store's id sequence.
    Record record(collection.key, newRecordId(store));
    for (const FieldDefinition &f : collection.fields) {
        if (f.defaultValue) {
            // The default "today" is special: it is stored as the ISO date on which the record is
            // made.
            if (*f.defaultValue == u"today")
                record.set(f.key, isoDate(todayDate()));
            else
                record.set(f.key, *f.defaultValue);
        } else if (f.type == FieldType::choice && !f.options.isEmpty()) {
            record.set(f.key, f.options.first());
        }
    }
    // Applied last, so initial values overwrite defaults and choice first options.
    for (const auto &[key, value] : initial)
        record.set(key, value);
    return record;
}

QString fieldTypeText(FieldType t)
{
    // Indexed by the enum's value, so the order here must match FieldType's declaration order.
    static const char *const names[] = {"text", "multiline", "number", "money", "percent", "date",
                                        "choice", "ref", "phone", "email", "toggle"};
    return QStringLiteral("FieldType.") + QLatin1String(names[int(t)]);
}
