/*
 * Tests the record accessors: strict reads of a field as text or number, date and date-time
 * parsing from ISO text, numbering and id generation through the store, record creation from a
 * collection definition with defaults, and the record store's table order, dirty list and
 * generation counter, plus reverse references and lookups. Small helpers build a one-field record
 * or small definitions. A scoped time-zone guard and Clock::Scope pin the inputs the code takes
 * from its environment, so the results do not depend on the machine running the tests.
 */
#include "model/accessors.h"
#include "model/clock.h"
#include "model/definition_builder.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {
// Builds a record in the cars collection whose only field is f, so each accessor test varies just
// the stored value.
Record withValue(const Value &v)
{
    Record r(QStringLiteral("cars"), QStringLiteral("r1"));
    r.set(QStringLiteral("f"), v);
    return r;
}

TEST(TextValue, UsesTheTextFormAndEmptyForMissing)
{
    // A double keeps its fractional form in the text, so 1500.0 reads back as that text, while the
    // integer 7 on the next line has no decimal point.
    EXPECT_EQ(textValue(withValue(Value(1500.0)), u"f"), u"1500.0");
    EXPECT_EQ(textValue(withValue(Value(7)), u"f"), u"7");
    EXPECT_EQ(textValue(withValue(Value(true)), u"f"), u"true");
    // A null value and an absent field both give empty text, so textValue alone cannot tell them
    // apart.
    EXPECT_EQ(textValue(withValue(Value()), u"f"), u"");
    EXPECT_EQ(textValue(withValue(Value(1)), u"missing"), u"");
}

struct NumberCase {
    Value value;
    double expected;
};
class NumberValue : public ::testing::TestWithParam<NumberCase> {};
// Each listed case expects 0 where the text is not one plain decimal number: grouping commas, a
// currency prefix, hex, NaN, Infinity, a dangling exponent, a lone point, overflowing or
// underflowing exponents, empty text, a boolean and null. Surrounding blanks, a sign, and a bare
// leading or trailing point are accepted.
TEST_P(NumberValue, ReadsStrictly)
{
    EXPECT_EQ(numberValue(withValue(GetParam().value), u"f"), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberValue,
    ::testing::Values(NumberCase{Value(12.5), 12.5}, NumberCase{Value(qint64(3)), 3.0},
                      NumberCase{Value(QStringLiteral("  12.5 ")), 12.5}, NumberCase{Value(QStringLiteral("1,500")), 0},
                      NumberCase{Value(QStringLiteral("Rs 100")), 0}, NumberCase{Value(QStringLiteral("-4")), -4},
                      NumberCase{Value(QStringLiteral("+4")), 4}, NumberCase{Value(QStringLiteral(".5")), 0.5},
                      NumberCase{Value(QStringLiteral("5.")), 5}, NumberCase{Value(QStringLiteral("1e3")), 1000},
                      NumberCase{Value(QStringLiteral("1e")), 0}, NumberCase{Value(QStringLiteral(".")), 0},
                      NumberCase{Value(QStringLiteral("1e400")), 0}, NumberCase{Value(QStringLiteral("-1e400")), 0},
                      NumberCase{Value(QStringLiteral("1e-400")), 0}, NumberCase{Value(QStringLiteral("NaN")), 0},
                      NumberCase{Value(QStringLiteral("Infinity")), 0}, NumberCase{Value(QStringLiteral("0x10")), 0},
                      NumberCase{Value(QStringLiteral("")), 0}, NumberCase{Value(true), 0}, NumberCase{Value(), 0}));

// A missing field reads as 0, the same as text that does not parse.
TEST(NumberValue, MissingIsZero)
{
    EXPECT_EQ(numberValue(withValue(Value(1)), u"nope"), 0.0);
}

// Length alone must not reject text. Zeros in front of or after the significant digits do not
// matter, and 1000 significant threes still round to one third. A value that lands outside the
// double range, such as 1 followed by 449 zeros, still reads as 0.
TEST(NumberValue, ReadsTextsOfAnyLength)
{
    using namespace Qt::StringLiterals;
    // Five hundred zeros, reused as padding in front of, inside and after the digits of the cases
    // below.
    const QString zeros = QString(500, QLatin1Char('0'));
    const struct {
        const char *name;
        QString text;
        double expected;
    } cases[] = {
        {"leading zeros", zeros + u"12.5"_s, 12.5},
        {"signed, leading zeros", u" -"_s + zeros + u"7 "_s, -7},
        {"trailing decimal zeros", u"12.5"_s + zeros, 12.5},
        {"a last digit past 500 decimals", u"1."_s + zeros + u"1"_s, 1},
        {"2,000 leading zeros", QString(2000, QLatin1Char('0')) + u"3e-2"_s, 0.03},
        {"1,000 significant digits", u"0."_s + QString(1000, QLatin1Char('3')), 1.0 / 3.0},
        {"450 digits", u"1"_s + QString(449, QLatin1Char('0')) + u"e-440"_s, 1e9},
        {"tiny mantissa, big exponent", u"0."_s + zeros + u"1e510"_s, 1e9},
        {"digits beyond the range", u"1"_s + QString(449, QLatin1Char('0')), 0},
        {"tiny beyond the range", u"0."_s + zeros + u"1"_s, 0},
        {"long but not a number", zeros + u"1x"_s, 0},
        {"long text with a blank inside", zeros + u" 1"_s, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberValue(withValue(Value(c.text)), u"f"), c.expected) << c.name;
    // parseStrictNumber tells overflow from underflow: 1 followed by 500 zeros gives no value at
    // all, while a value too tiny to hold gives 0.0. numberValue turns both into the same 0.
    EXPECT_FALSE(parseStrictNumber(u"1"_s + zeros).has_value());
    EXPECT_EQ(parseStrictNumber(u"0."_s + zeros + u"1"_s), 0.0);
}

struct DateCase {
    const char *text;
    std::optional<QDate> expected;
};
class ToDateOnly : public ::testing::TestWithParam<DateCase> {};
// Only the first ten characters are read, as a zero-padded year-month-day, so a time part after
// them is ignored. Days and months out of range roll over instead of failing: day 30 of a 28-day
// February moves two days on, month 13 becomes January of the next year, and day 0 becomes the
// last day of the month before. Unpadded, unseparated, slash-separated or shorter text gives no
// date.
TEST_P(ToDateOnly, ReadsTheFirstTenCharacters)
{
    EXPECT_EQ(toDateOnly(Value(QString::fromUtf8(GetParam().text))), GetParam().expected) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDateOnly,
    ::testing::Values(DateCase{"2025-03-05", QDate(2025, 3, 5)}, DateCase{"2025-03-05T14:30:00", QDate(2025, 3, 5)},
                      DateCase{"2025-03-05 10:00", QDate(2025, 3, 5)}, DateCase{"2025-3-5x", std::nullopt},
                      DateCase{"2025-03", std::nullopt}, DateCase{"", std::nullopt},
                      DateCase{"2025-02-30", QDate(2025, 3, 2)}, DateCase{"2024-13-01", QDate(2025, 1, 1)},
                      DateCase{"2025-03-00", QDate(2025, 2, 28)}, DateCase{"20250305xx", std::nullopt},
                      DateCase{"05/03/2025", std::nullopt}));

// Only text and date values convert; a number shaped like a compact date does not.
TEST(ToDateOnly, NonTextValues)
{
    EXPECT_EQ(toDateOnly(Value()), std::nullopt);
    EXPECT_EQ(toDateOnly(Value(20250305)), std::nullopt);
    EXPECT_EQ(toDateOnly(Value(QDate(2025, 1, 2))), QDate(2025, 1, 2));
}

struct DateTimeCase {
    const char *text;
    std::optional<QDateTime> expected;
};
class TryParseDateTime : public ::testing::TestWithParam<DateTimeCase> {};
// Compact and extended ISO forms are accepted, as are a signed six-digit year, a five-digit year
// and fractional seconds. Z or an offset turns the result into UTC shifted by that offset, so
// 10:00 at +05:00 becomes 05:00 UTC. A two-digit year, a dangling T, slashes or a seven-digit year
// fail.
TEST_P(TryParseDateTime, IsoForms)
{
    const auto got = tryParseDateTime(QString::fromUtf8(GetParam().text));
    // ASSERT first, so that expected is only dereferenced below when both sides hold a value.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value()) << GetParam().text;
    if (got) {
        EXPECT_EQ(*got, *GetParam().expected) << GetParam().text;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TryParseDateTime,
    ::testing::Values(
        DateTimeCase{"2025-03-05", QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
        DateTimeCase{"20250305", QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
        DateTimeCase{"+002025-03-05", QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
        DateTimeCase{"12345-01-01", QDateTime(QDate(12345, 1, 1), QTime(0, 0))},
        DateTimeCase{"2025-03-05T14:30", QDateTime(QDate(2025, 3, 5), QTime(14, 30))},
        DateTimeCase{"2025-03-05 14:30:15.250", QDateTime(QDate(2025, 3, 5), QTime(14, 30, 15, 250))},
        DateTimeCase{"2025-03-05T23:00:00Z", QDateTime(QDate(2025, 3, 5), QTime(23, 0), Qt::UTC)},
        DateTimeCase{"2025-03-05T10:00:00+05:00", QDateTime(QDate(2025, 3, 5), QTime(5, 0), Qt::UTC)},
        DateTimeCase{"2025-02-30", QDateTime(QDate(2025, 3, 2), QTime(0, 0))},
        DateTimeCase{"25-03-05", std::nullopt}, DateTimeCase{"2025-03-05T", std::nullopt},
        DateTimeCase{"2025/03/05", std::nullopt}, DateTimeCase{"1234567-01-01", std::nullopt}));

// Sets the local time zone for one test and restores the previous one.
class ScopedTimeZone {
public:
    // Saves the current TZ variable before overwriting it; tzset makes the C library re-read TZ so
    // that local-time conversions use the new zone at once.
    explicit ScopedTimeZone(const char *zone) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // Puts the saved value back and re-reads it, so later cases and tests see the zone they
        // started with.
        qputenv("TZ", m_previous);
        tzset();
    }
    // Copying is deleted so that only one guard restores the saved zone.
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_previous;
};

// Text without an offset is read as local wall-clock time and kept in LocalTime. Hours past 23
// carry into the next day, and a time inside a skipped hour moves forward by the gap. For example,
// 26:15 becomes 02:15 on the next day, which is skipped, and so ends as 03:15. Likewise, 24:00 on
// the day before a skipped midnight ends as 01:00.
TEST(TryParseDateTime, KeepsTheWallClockOnDaylightSavingDays)
{
    const struct {
        const char *zone;
        const char *text;
        QDate date;
        QTime time;
    } cases[] = {
        {"Europe/Berlin", "2025-03-30T12:00", {2025, 3, 30}, {12, 0}},   // clocks go forward at 02:00
        {"Europe/Berlin", "2025-10-26 23:30", {2025, 10, 26}, {23, 30}}, // and back at 03:00
        {"Europe/Berlin", "2025-03-29T26:15", {2025, 3, 30}, {3, 15}}, // 02:15 is skipped
        {"Europe/Berlin", "2025-03-30", {2025, 3, 30}, {0, 0}},
        {"America/Sao_Paulo", "2018-11-04", {2018, 11, 4}, {1, 0}}, // midnight is skipped
        {"America/Sao_Paulo", "20181104T0030", {2018, 11, 4}, {1, 30}},
        {"America/Sao_Paulo", "2018-11-03T24:00", {2018, 11, 4}, {1, 0}},
        {"America/Sao_Paulo", "2018-11-04T12:00", {2018, 11, 4}, {12, 0}},
        {"Asia/Beirut", "2025-03-30", {2025, 3, 30}, {1, 0}},
        {"Asia/Karachi", "2025-03-05T25:30", {2025, 3, 6}, {1, 30}},
    };
    for (const auto &c : cases) {
        // The guard is made inside the loop so each case runs in its own zone and the previous
        // zone is restored before the next case.
        const ScopedTimeZone zone(c.zone);
        const auto got = tryParseDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(got.has_value()) << c.zone << ' ' << c.text;
        EXPECT_TRUE(got->isValid()) << c.zone << ' ' << c.text;
        EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.zone << ' ' << c.text;
        EXPECT_EQ(got->date(), c.date) << c.zone << ' ' << c.text;
        EXPECT_EQ(got->time(), c.time) << c.zone << ' ' << c.text;
    }
}

// The first number is 1, padded to four digits; wider numbers are not cut, so after a counter of
// 9999 the next is the five-digit 10000. Taking a number marks the counters entry dirty so it gets
// saved.
TEST(NextNumber, PadsToFourDigitsAndMarksCounters)
{
    RecordStore store;
    EXPECT_EQ(nextNumber(store, QStringLiteral("deals"), QStringLiteral("DL-")), u"DL-0001");
    EXPECT_EQ(store.counter(QStringLiteral("deals")), 1);
    EXPECT_TRUE(store.dirty.contains(RecordStore::countersKey));
    store.setCounter(QStringLiteral("deals"), 9999);
    EXPECT_EQ(nextNumber(store, QStringLiteral("deals"), QStringLiteral("DL-")), u"DL-10000");
}

// The id is the clock's time in microseconds written in base 36, followed by a sequence digit. Two
// ids made at the same fixed instant differ only in that last character, 0 then 1, as the checks
// below trace.
TEST(NewRecordId, UniqueWithinOneMicrosecond)
{
    const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
    RecordStore store;
    const QString a = newRecordId(store);
    const QString b = newRecordId(store);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.left(a.size() - 1), b.left(b.size() - 1));
    EXPECT_TRUE(a.endsWith(QLatin1Char('0')));
    EXPECT_TRUE(b.endsWith(QLatin1Char('1')));
    EXPECT_EQ(a.left(a.size() - 1), QString::number(QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toMSecsSinceEpoch() * 1000, 36));
}

// A cars definition that mixes a date defaulting to today, a choice with options, a choice without
// options, a text field with a default and a field with neither.
CollectionDefinition carsFixture()
{
    CollectionDefinition c;
    c.key = QStringLiteral("cars");
    c.fields = {
        field(QStringLiteral("date"), QStringLiteral("Date"), FieldType::date).defaultValue(QStringLiteral("today")),
        field(QStringLiteral("status"), QStringLiteral("Status"), FieldType::choice)
            .options({QStringLiteral("In stock"), QStringLiteral("Sold")}),
        field(QStringLiteral("kind"), QStringLiteral("Kind"), FieldType::choice),
        field(QStringLiteral("city"), QStringLiteral("City")).defaultValue(QStringLiteral("Lahore")),
        field(QStringLiteral("make"), QStringLiteral("Make")),
    };
    return c;
}

// Defaults fill in first: today becomes the clock's date as ISO text, and a choice with options
// takes its first option. Fields with no default and no options are left out. Initial values then
// overwrite defaults, and keys not in the definition are appended at the end.
TEST(NewRecord, DefaultsThenInitialValues)
{
    const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
    RecordStore store;
    const Record r = newRecord(store, carsFixture());
    EXPECT_EQ(r.value(u"date"), Value(QStringLiteral("2025-03-05")));
    EXPECT_EQ(r.value(u"status"), Value(QStringLiteral("In stock")));
    EXPECT_FALSE(r.values.contains(u"kind"));
    EXPECT_EQ(r.value(u"city"), Value(QStringLiteral("Lahore")));
    EXPECT_FALSE(r.values.contains(u"make"));
    EXPECT_TRUE(recordIsNew(store, r));

    const Record s = newRecord(store, carsFixture(), Values{{QStringLiteral("date"), QStringLiteral("2020-01-01")},
                                                            {QStringLiteral("extra"), 5}});
    EXPECT_EQ(s.value(u"date"), Value(QStringLiteral("2020-01-01")));
    EXPECT_EQ(s.values.keyAt(s.values.size() - 1), u"extra");
    // Each call draws its own id, even under a fixed clock.
    EXPECT_NE(r.id, s.id);
}

// Replacing a record keeps its row in place with the new values, removing one closes the gap, and
// a new id goes to the end.
TEST(Store, TableOrderSurvivesReplaceAndRemove)
{
    RecordStore store;
    for (const char *id : {"a", "b", "c"})
        store.putRecord(Record(QStringLiteral("cars"), QString::fromLatin1(id), Values{{QStringLiteral("n"), 1}}));
    store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("a"), Values{{QStringLiteral("n"), 2}}));
    store.removeRecord(Record(QStringLiteral("cars"), QStringLiteral("b")));
    store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("d")));
    QStringList ids;
    for (const Record &r : recordsOf(store, QStringLiteral("cars")))
        ids << r.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(store.tableFor(QStringLiteral("cars")).find(QStringLiteral("a"))->value(u"n"), Value(2));
    EXPECT_EQ(store.tableFor(QStringLiteral("cars")).find(QStringLiteral("d"))->id, u"d");
    EXPECT_EQ(store.tableFor(QStringLiteral("cars")).find(QStringLiteral("b")), nullptr);
}

// Reading a collection that does not exist creates its empty table but marks nothing dirty.
TEST(Store, ReadingAMissingCollectionAddsAnEmptyTable)
{
    RecordStore store;
    EXPECT_TRUE(recordsOf(store, QStringLiteral("leads")).isEmpty());
    EXPECT_EQ(store.tableKeys(), QStringList{QStringLiteral("leads")});
    EXPECT_TRUE(store.dirty.isEmpty());
}

// removeRecord marks the collection dirty even when no record had that id.
TEST(Store, RemovingAnAbsentRecordStillMarksTheCollection)
{
    RecordStore store;
    store.removeRecord(Record(QStringLiteral("cars"), QStringLiteral("nope")));
    EXPECT_EQ(store.dirty.keys(), QStringList{QStringLiteral("cars")});
}

// Each write, including taking a number and changing settings, bumps the generation; creating a
// table only by asking for it does not.
TEST(Store, EveryChangeBumpsTheGeneration)
{
    RecordStore store;
    quint64 g = store.generation();
    // Reports whether the generation moved since the last check and resets the baseline, so each
    // EXPECT tests exactly one step.
    auto bumped = [&] {
        const bool b = store.generation() != g;
        g = store.generation();
        return b;
    };
    store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("a")));
    EXPECT_TRUE(bumped());
    store.removeRecord(Record(QStringLiteral("cars"), QStringLiteral("a")));
    EXPECT_TRUE(bumped());
    nextNumber(store, QStringLiteral("deals"), QStringLiteral("DL-"));
    EXPECT_TRUE(bumped());
    store.setSettings(Values{{QStringLiteral("currency"), QStringLiteral("$")}});
    EXPECT_TRUE(bumped());
    store.tableFor(QStringLiteral("leads"));
    EXPECT_FALSE(bumped());
}

// The dirty list keeps first-insertion order and ignores repeats, so a second change to cars
// leaves it ahead of the counters key.
TEST(Store, DirtyKeepsFirstPlace)
{
    RecordStore store;
    store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("a")));
    nextNumber(store, QStringLiteral("deals"), QStringLiteral("DL-"));
    store.putRecord(Record(QStringLiteral("cars"), QStringLiteral("b")));
    EXPECT_EQ(store.dirty.keys(), (QStringList{QStringLiteral("cars"), RecordStore::countersKey}));
}

// Customers plus deals, where both ref fields of deals point at customers.
AppDefinition referencesFixture()
{
    AppDefinition d;
    CollectionDefinition customers;
    customers.key = QStringLiteral("customers");
    customers.fields = {field(QStringLiteral("name"), QStringLiteral("Name"))};
    CollectionDefinition deals;
    deals.key = QStringLiteral("deals");
    deals.fields = {
        field(QStringLiteral("customer"), QStringLiteral("Customer"), FieldType::ref)
            .refersTo(QStringLiteral("customers")),
        field(QStringLiteral("guarantor"), QStringLiteral("Guarantor"), FieldType::ref)
            .refersTo(QStringLiteral("customers")),
    };
    CollectionDefinition people;
    people.key = QStringLiteral("customers2");
    d.collections = {customers, deals};
    return d;
}

// Results go by definition field first, then by table order within each field, so a deal that
// refers twice appears once per field: d1 and d3 under customer, then d2 and d3 under guarantor. A
// deal that points only at another customer's id is not listed for that field.
TEST(ReferencesTo, DefinitionFieldThenTableOrderAndDoubleReferences)
{
    const AppDefinition d = referencesFixture();
    RecordStore store;
    const Record ali(QStringLiteral("customers"), QStringLiteral("c1"));
    store.putRecord(ali);
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d1"),
                           Values{{QStringLiteral("customer"), QStringLiteral("c1")}}));
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d2"),
                           Values{{QStringLiteral("customer"), QStringLiteral("c2")},
                                  {QStringLiteral("guarantor"), QStringLiteral("c1")}}));
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d3"),
                           Values{{QStringLiteral("customer"), QStringLiteral("c1")},
                                  {QStringLiteral("guarantor"), QStringLiteral("c1")}}));
    QStringList got;
    for (const RecordReference &ref : referencesTo(d, store, ali))
        got << ref.collection->key + QLatin1Char('/') + ref.record.id;
    EXPECT_EQ(got, (QStringList{QStringLiteral("deals/d1"), QStringLiteral("deals/d3"), QStringLiteral("deals/d2"),
                                QStringLiteral("deals/d3")}));
}

// childRecords matches by value type as well as content: the text 7 finds only the text, while the
// integer 7 finds both the integer and the double 7.0. referencedRecord gives null for a null id
// and for an id that is not in the named collection.
TEST(Lookups, ChildRecordsAndReferencedRecord)
{
    RecordStore store;
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d1"), Values{{QStringLiteral("car"), QStringLiteral("7")}}));
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d2"), Values{{QStringLiteral("car"), 7}}));
    store.putRecord(Record(QStringLiteral("deals"), QStringLiteral("d3"), Values{{QStringLiteral("car"), 7.0}}));
    auto ids = [](const QList<Record> &rs) {
        QStringList out;
        for (const Record &r : rs)
            out << r.id;
        return out;
    };
    EXPECT_EQ(ids(childRecords(store, QStringLiteral("deals"), u"car", Value(QStringLiteral("7")))),
              QStringList{QStringLiteral("d1")});
    EXPECT_EQ(ids(childRecords(store, QStringLiteral("deals"), u"car", Value(7))),
              (QStringList{QStringLiteral("d2"), QStringLiteral("d3")}));
    EXPECT_EQ(referencedRecord(store, QStringLiteral("deals"), Value()), nullptr);
    EXPECT_EQ(referencedRecord(store, QStringLiteral("deals"), Value(QStringLiteral("d2")))->id, u"d2");
    EXPECT_EQ(referencedRecord(store, QStringLiteral("cars"), Value(QStringLiteral("d2"))), nullptr);
}

// An unknown collection key makes collectionDefinitionOf throw logic_error, while an unknown field
// key makes fieldDefinitionOf return null. fieldTypeText prefixes the enumerator with the enum's
// name, and the test pins the ref enumerator's number.
TEST(Definitions, LookupsAndFieldTypeText)
{
    const AppDefinition d = referencesFixture();
    EXPECT_EQ(collectionDefinitionOf(d, u"deals").key, u"deals");
    EXPECT_THROW(collectionDefinitionOf(d, u"nope"), std::logic_error);
    EXPECT_EQ(fieldDefinitionOf(d.collections[1], u"guarantor")->key, u"guarantor");
    EXPECT_EQ(fieldDefinitionOf(d.collections[1], u"nope"), nullptr);
    EXPECT_EQ(fieldTypeText(FieldType::text), u"FieldType.text");
    EXPECT_EQ(fieldTypeText(FieldType::toggle), u"FieldType.toggle");
    EXPECT_EQ(int(FieldType::ref), 7);
}

TEST(IsoDate, PadsYearMonthDay)
{
    EXPECT_EQ(isoDate(QDate(2025, 3, 5)), u"2025-03-05");
    // Years below 1000 are zero-padded to four digits.
    EXPECT_EQ(isoDate(QDate(999, 12, 31)), u"0999-12-31");
}

// todayDate takes the date from the fixed clock, so here it is a leap day even though the system
// clock says otherwise.
TEST(TodayDate, ComesFromTheClock)
{
    const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2024, 2, 29), QTime(23, 59))));
    EXPECT_EQ(todayDate(), QDate(2024, 2, 29));
}
} // namespace
