#include "model/accessors.h"
#include "model/definition_builder.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// One formatNumber case: the input, the decimals asked for and the exact text expected, written as
// UTF-8.
struct NumberCase {
    double value;
    int decimals;
    const char *expected;
};

class FormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumber, RoundsTheExactValueHalfAwayFromZeroAndGroups)
{
    const ValueFormatter f{u"Rs"_s, 0};
    // The decimals passed here override the formatter's 0; the value is streamed so a failure
    // names its input, since the parameter index alone does not.
    EXPECT_EQ(formatNumber(f, GetParam().value, GetParam().decimals), QString::fromUtf8(GetParam().expected))
        << GetParam().value;
}

constexpr double inf = std::numeric_limits<double>::infinity();

// The rows pin rounding to the exact binary value: 0.125 and 2.5 are exact halves and go away from
// zero to 0.13 and 3, while 1.005 is stored just below 1.005 and gives 1.00. Values below 1e21 are
// printed from their exact digits, so 999999999999999900000.0 shows the digits the double really
// holds, 999,999,999,999,999,868,928, and never an exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNumber,
    ::testing::Values(
        NumberCase{2.5, 0, "3"}, NumberCase{0.125, 2, "0.13"}, NumberCase{1.005, 2, "1.00"},
        NumberCase{-2.5, 0, "-3"}, NumberCase{0.5, 0, "1"}, NumberCase{1.5, 0, "2"},
        // Exact ties that a round-half-even printf would take down.
        NumberCase{123456789.125, 2, "123,456,789.13"}, NumberCase{4.5, 0, "5"},
        // 999.995 lies just above the half: the carry runs through every digit.
        NumberCase{999.995, 2, "1,000.00"}, NumberCase{999999.5, 0, "1,000,000"},
        NumberCase{2345678.912, 2, "2,345,678.91"}, NumberCase{1234.5, 0, "1,235"}, NumberCase{999, 0, "999"},
        NumberCase{1000, 0, "1,000"}, NumberCase{-1500, 0, "-1,500"}, NumberCase{100000, 0, "100,000"},
        NumberCase{0.0, 2, "0.00"}, NumberCase{-0.0, 0, "0"}, NumberCase{-0.005, 2, "-0.01"},
        // Digits that round to zero carry no sign.
        NumberCase{-0.4, 0, "0"}, NumberCase{-0.004, 2, "0.00"},
        NumberCase{5e-324, 2, "0.00"},
        // From 1e21 on: the shortest exponent form, whatever the decimals.
        NumberCase{999999999999999900000.0, 0, "999,999,999,999,999,868,928"},
        NumberCase{1e21, 0, "1e+21"}, NumberCase{99999999999999999999999999.0, 2, "1e+26"},
        NumberCase{-1.5e300, 0, "-1.5e+300"}, NumberCase{1.2345e21, 2, "1.2345e+21"},
        NumberCase{0.1 + 0.2, 2, "0.30"}, NumberCase{7.25, 2, "7.25"},
        // Whole numbers below 2^53 are written as integers, those above rounded as any other.
        NumberCase{9007199254740991.0, 2, "9,007,199,254,740,991.00"},
        NumberCase{9007199254740992.0, 0, "9,007,199,254,740,992"}, NumberCase{-1234567.0, 2, "-1,234,567.00"},
        NumberCase{123456789012345680000.0, 1, "123,456,789,012,345,683,968.0"},
        // Non-finite numbers show nothing.
        NumberCase{std::nan(""), 2, ""}, NumberCase{inf, 0, ""}, NumberCase{-inf, 0, ""}));

// Builds the definition every Formatting test reads: cars has one field of each type under the
// keys the cases use, owner refers to customers, deals refer to cars and carry a number prefix,
// and parts refer to their own collection, which gives title lookups a loop to stop on.
AppDefinition fixtureDefinition()
{
    AppDefinition d;
    // The formatter falls back to this currency when the settings hold none, an empty one or a
    // null, as the settings test shows.
    d.defaultCurrency = u"Rs"_s;
    CollectionDefinition cars;
    cars.key = u"cars"_s;
    // make is the cars title field, so a car's title is its make, and an empty make gives the
    // untitled text.
    cars.titleField = u"make"_s;
    cars.fields = {
        field(u"make"_s, u"Make"_s),
        field(u"year"_s, u"Model year"_s, FieldType::number),
        field(u"mileage"_s, u"Mileage (km)"_s, FieldType::number),
        field(u"price"_s, u"Price"_s, FieldType::money),
        field(u"rate"_s, u"Rate"_s, FieldType::percent),
        field(u"bought"_s, u"Bought"_s, FieldType::date),
        field(u"status"_s, u"Status"_s, FieldType::choice),
        field(u"ac"_s, u"Air conditioning"_s, FieldType::toggle),
        field(u"owner"_s, u"Owner"_s, FieldType::ref).refersTo(u"customers"_s),
    };
    CollectionDefinition customers;
    customers.key = u"customers"_s;
    customers.fields = {field(u"name"_s, u"Name"_s)};
    CollectionDefinition deals;
    deals.key = u"deals"_s;
    // Deals set no title field; the titles test shows such a record titled by its number value,
    // DL-0007.
    deals.numberPrefix = u"DL-"_s;
    deals.fields = {field(u"car"_s, u"Car"_s, FieldType::ref).refersTo(u"cars"_s)};
    // Titled by a reference to its own collection.
    CollectionDefinition parts;
    parts.key = u"parts"_s;
    // Parts set no title field either; their titles come only from following parent, which loops
    // for the records the titles test stores.
    parts.fields = {field(u"parent"_s, u"Parent"_s, FieldType::ref).refersTo(u"parts"_s)};
    d.collections = {cars, customers, deals, parts};
    return d;
}

class Formatting : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.reset();
    }
    // Formats one field of a throwaway record with id r in the given collection, cars by default;
    // only the values passed in are on it, so any reference it holds resolves against the store
    // alone.
    QString field(Values values, const QString &key, const QString &collection = u"cars"_s)
    {
        return formatFieldValue(definition, store, Record(collection, u"r"_s, std::move(values)), key);
    }

    // const and built afresh for each fixture object, so no test can change the field types that
    // another test relies on.
    const AppDefinition definition = fixtureDefinition();
    RecordStore store;
};

TEST_F(Formatting, FormatterReadsCurrencyAndDecimalsFromTheSettings)
{
    struct Case {
        Values settings;
        QString currency;
        int decimals;
    };
    // Only a numeric decimals setting of 0 or 2 is taken: 2.0 and the integer 2 give 2, while the
    // text 2 and the number 3 give 0. A text currency is used as it stands, and an empty or null
    // one gives the definition's currency.
    const Case cases[] = {
        {{}, u"Rs"_s, 0},
        {{{u"decimals"_s, Value(2.0)}}, u"Rs"_s, 2},
        {{{u"decimals"_s, Value(2)}}, u"Rs"_s, 2},
        {{{u"decimals"_s, Value(u"2"_s)}}, u"Rs"_s, 0},
        {{{u"decimals"_s, Value(3)}}, u"Rs"_s, 0},
        {{{u"currency"_s, Value(u"PKR"_s)}}, u"PKR"_s, 0},
        // An empty currency counts as none.
        {{{u"currency"_s, Value(u""_s)}}, u"Rs"_s, 0},
        {{{u"currency"_s, Value()}}, u"Rs"_s, 0},
    };
    for (const Case &c : cases) {
        store.setSettings(c.settings);
        // formatterOf reads the settings on every call, so each round sees the settings just
        // stored.
        const ValueFormatter f = formatterOf(definition, store);
        EXPECT_EQ(f.currency, c.currency);
        EXPECT_EQ(f.decimals, c.decimals);
    }
}

TEST_F(Formatting, MoneyAndDates)
{
    EXPECT_EQ(formatMoney({u"Rs"_s, 2}, 1500), u"Rs 1,500.00"_s);
    EXPECT_EQ(formatMoney({u"Rs"_s, 0}, 1500), u"Rs 1,500"_s);
    // -1500.5 at 0 decimals is an exact tie and goes away from zero to -1,501; the minus sign
    // follows the currency and its space.
    EXPECT_EQ(formatMoney({u"Rs"_s, 0}, -1500.5), u"Rs -1,501"_s);
    // A non-finite amount gives empty text, without the currency.
    EXPECT_EQ(formatMoney({u"Rs"_s, 0}, std::nan("")), u""_s);
    // The default decimals are the formatter's.
    EXPECT_EQ(formatNumber({u"Rs"_s, 2}, 1500), u"1,500.00"_s);

    const ValueFormatter f{u"Rs"_s, 0};
    EXPECT_EQ(formatDate(f, QDate(2025, 3, 5)), u"05 Mar 2025"_s);
    // The day always has two digits and the month is the three-letter English name, but the year
    // is not padded, so year 999 shows as 999.
    EXPECT_EQ(formatDate(f, QDate(999, 1, 1)), u"01 Jan 999"_s);
    EXPECT_EQ(formatDate(f, QDate(2024, 12, 31)), u"31 Dec 2024"_s);
    EXPECT_EQ(formatDate(f, std::nullopt), u""_s);
}

TEST_F(Formatting, DatesAroundYearZeroShowTheYearOfTheirText)
{
    // The year shown is the one the date's text holds, which has a year 0 before year 1.
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"0001-01-01", "01 Jan 1"}, {"0000-06-15", "15 Jun 0"}, {"-0001-12-31", "31 Dec -1"},
        {"-0044-03-15", "15 Mar -44"},
    };
    const ValueFormatter f{u"Rs"_s, 0};
    for (const auto &c : cases) {
        // A date with a signed four-digit year must parse, and isoDate must write back the same
        // text, so the year survives the round trip before the shown form is checked.
        const std::optional<QDateTime> read = tryParseDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(isoDate(read->date()), QString::fromLatin1(c.text));
        EXPECT_EQ(formatDate(f, read->date()), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST_F(Formatting, FieldValuesByType)
{
    struct Case {
        const char *name;
        QString key;
        Value value;
        QString expected;
    };
    // The rows fix each type's rule: whole numbers show no decimals and fractions two, as mileage
    // 2021 and 7.25 show; the model year field drops grouping and rounds 1999.5 to 2000, yet
    // 2200.5 is formatted as any number; text in a number or money field counts as 0; a toggle is
    // Yes only for a real true; unparsable dates, empty text, null and references to absent
    // records give empty text; a key the definition lacks is formatted as a plain number; number
    // shows as written.
    const Case cases[] = {
        {"model year", u"year"_s, Value(2021.0), u"2021"_s},
        {"model year half", u"year"_s, Value(1999.5), u"2000"_s},
        {"model year out of range", u"year"_s, Value(2200.5), u"2,200.50"_s},
        {"mileage", u"mileage"_s, Value(2021), u"2,021"_s},
        {"mileage fraction", u"mileage"_s, Value(7.25), u"7.25"_s},
        {"number text", u"mileage"_s, Value(u"abc"_s), u"0"_s},
        {"money", u"price"_s, Value(1500.0), u"Rs 1,500"_s},
        {"money text", u"price"_s, Value(u"Rs 100"_s), u"Rs 0"_s},
        {"money infinite", u"price"_s, Value(std::numeric_limits<double>::infinity()), u""_s},
        {"percent whole", u"rate"_s, Value(12), u"12%"_s},
        {"percent fraction", u"rate"_s, Value(12.5), u"12.50%"_s},
        {"date", u"bought"_s, Value(u"2025-03-05"_s), u"05 Mar 2025"_s},
        {"date not a date", u"bought"_s, Value(u"soon"_s), u""_s},
        {"choice", u"status"_s, Value(u"Sold"_s), u"Verkauft"_s},
        {"toggle true", u"ac"_s, Value(true), u"Ja"_s},
        {"toggle text true", u"ac"_s, Value(u"true"_s), u"Nein"_s},
        {"toggle false", u"ac"_s, Value(false), u"Nein"_s},
        {"text", u"make"_s, Value(u"Honda"_s), u"Honda"_s},
        {"empty text", u"price"_s, Value(u""_s), u""_s},
        {"nothing", u"price"_s, Value(), u""_s},
        {"undefined field", u"extra"_s, Value(5), u"5"_s},
        {"undefined field not a number", u"extra"_s, Value(std::nan("")), u""_s},
        {"number of any collection", u"number"_s, Value(u"DL-0001"_s), u"DL-0001"_s},
        {"ref to missing record", u"owner"_s, Value(u"gone"_s), u""_s},
    };
    // Choices and toggle words pass through translate, so the table makes the expected German
    // words appear and proves the lookup happens.
    const TranslationTableScope german({{u"Sold"_s, u"Verkauft"_s}, {u"Yes"_s, u"Ja"_s}, {u"No"_s, u"Nein"_s}});
    for (const Case &c : cases)
        EXPECT_EQ(field({{c.key, c.value}}, c.key), c.expected) << c.name;
}

TEST_F(Formatting, TitlesFollowReferencesAndStopOnCycles)
{
    store.putRecord(Record(u"customers"_s, u"c1"_s, {{u"name"_s, Value(u"Ayesha"_s)}}));
    store.putRecord(Record(u"cars"_s, u"car1"_s, {{u"make"_s, Value(u"Honda"_s)}}));
    store.putRecord(Record(u"cars"_s, u"car2"_s, {{u"make"_s, Value(u""_s)}}));
    // The deal is never put in the store: recordTitle and formatFieldValue work on it directly,
    // and only its car reference is looked up in the store.
    const Record deal(u"deals"_s, u"d1"_s, {{u"number"_s, Value(u"DL-0007"_s)}, {u"car"_s, Value(u"car1"_s)}});
    // Two parts naming each other as parent, and one naming itself.
    store.putRecord(Record(u"parts"_s, u"p1"_s, {{u"parent"_s, Value(u"p2"_s)}}));
    store.putRecord(Record(u"parts"_s, u"p2"_s, {{u"parent"_s, Value(u"p1"_s)}}));
    store.putRecord(Record(u"parts"_s, u"p3"_s, {{u"parent"_s, Value(u"p3"_s)}}));

    // A null record gives empty text, not the untitled text.
    EXPECT_EQ(recordTitle(definition, store, nullptr), u""_s);
    EXPECT_EQ(recordTitle(definition, store, store.findTable(u"cars"_s)->find(u"car1"_s)), u"Honda"_s);
    EXPECT_EQ(recordTitle(definition, store, store.findTable(u"cars"_s)->find(u"car2"_s)), u"(untitled)"_s);
    EXPECT_EQ(recordTitle(definition, store, &deal), u"DL-0007"_s);
    // A reference field shows the title of the record it names, here the car's make.
    EXPECT_EQ(formatFieldValue(definition, store, deal, u"car"), u"Honda"_s);
    EXPECT_EQ(field({{u"owner"_s, Value(u"c1"_s)}}, u"owner"_s), u"Ayesha"_s);
    // p1 and p2 name each other as parent and p3 names itself, so following parent would never
    // end; the lookup stops and gives the untitled text.
    EXPECT_EQ(recordTitle(definition, store, store.findTable(u"parts"_s)->find(u"p1"_s)), u"(untitled)"_s);
    EXPECT_EQ(recordTitle(definition, store, store.findTable(u"parts"_s)->find(u"p3"_s)), u"(untitled)"_s);
}

TEST_F(Formatting, ComputedValues)
{
    const TranslationTableScope german({{u"Sold"_s, u"Verkauft"_s}});
    // formatComputedValue gets a bare Value with no field behind it; money decides whether the
    // currency is put in front.
    const auto computed = [&](const Value &v, bool money) { return formatComputedValue(definition, store, v, money); };
    EXPECT_EQ(computed(Value(u"Sold"_s), false), u"Verkauft"_s);
    // A boolean comes out as the text true, unlike a toggle field, which gives a translated Yes or
    // No.
    EXPECT_EQ(computed(Value(true), false), u"true"_s);
    EXPECT_EQ(computed(Value(12.5), false), u"12.50"_s);
    // An integer Value keeps no decimals while 12.5 takes two; -0.001 rounds to zero at two
    // decimals and so loses its sign.
    EXPECT_EQ(computed(Value(12), false), u"12"_s);
    EXPECT_EQ(computed(Value(-0.001), false), u"0.00"_s);
    EXPECT_EQ(computed(Value(1500), true), u"Rs 1,500"_s);
    EXPECT_EQ(computed(Value(QDate(2025, 3, 5)), false), u"05 Mar 2025"_s);
    EXPECT_EQ(computed(Value(), true), u""_s);
    EXPECT_EQ(computed(Value(std::nan("")), false), u""_s);
    EXPECT_EQ(computed(Value(-std::numeric_limits<double>::infinity()), true), u""_s);
}
} // namespace
