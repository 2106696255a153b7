/*
 * Checks translate against a German table and against English: the number fallback, which the
 * cases show acts on the first run of digits, commas and full stops in a key and only when no
 * parameters are given; placeholder filling in parameter order; and scopes that swap the
 * translator within a block. The German cases form a parameterised table in which every row runs
 * the same two steps, loading the language and comparing one translation.
 */
#include "language_fixture.h"

#include "support/test_util.h"

using namespace Qt::StringLiterals;

namespace {
// One row of the German table; name becomes the row's test name through the instantiation's
// lambda, so it must be unique and hold only letters, digits or underscores.
struct TableCase {
    const char *name;
    QString key;
    TranslationParams params;
    QString expected;
};

class GermanTable : public LanguageTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(GermanTable, TranslatesWithTheNumberFallbackAndPlaceholders)
{
    // runTask drives the loading to its end before translate runs, so the table is in place for
    // the lookup.
    runTask(loadLanguage(QStringLiteral("de")));
    EXPECT_EQ(translate(GetParam().key, GetParam().params), GetParam().expected);
}

// The lambda names each row's test after its name field, giving names such as
// Cases/GermanTable.TranslatesWithTheNumberFallbackAndPlaceholders/MissingKey.
INSTANTIATE_TEST_SUITE_P(
    Cases, GermanTable,
    ::testing::Values(
        TableCase{"NumberFallback", u"Slow stock (over 60 days)"_s, {}, u"Langsamer Bestand (über 60 Tage)"_s},
        // With parameters there is no fallback: the key shows as written.
        TableCase{"NoFallbackWithParameters",
                  u"Slow stock (over 60 days)"_s,
                  {{u"what"_s, u"car"_s}},
                  u"Slow stock (over 60 days)"_s},
        // The whole run of digits, commas and full stops is the number.
        TableCase{"NumberWithSeparators", u"Paid 1,500.50 of total"_s, {}, u"1,500.50 vom Gesamtbetrag bezahlt"_s},
        TableCase{"OnlyTheFirstNumberIsReplaced", u"Slow stock (over 60 days) 7"_s, {},
                  u"Slow stock (over 60 days) 7"_s},
        TableCase{"EntryWithPlaceholder", u"New {what}"_s, {{u"what"_s, u"car"_s}}, u"Neu: car"_s},
        TableCase{"EmptyValueIgnored", u"Cars"_s, {}, u"Cars"_s},
        TableCase{"NonTextValueIgnored", u"Count"_s, {}, u"Count"_s},
        TableCase{"NullValueIgnored", u"Deals"_s, {}, u"Deals"_s},
        TableCase{"MissingKey", u"Unknown text 5"_s, {}, u"Unknown text 5"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LanguageTest, EnglishShowsKeysWithTheirPlaceholdersFilled)
{
    runTask(loadLanguage(QStringLiteral("en")));
    EXPECT_EQ(translate(u"Slow stock (over 60 days)"_s), u"Slow stock (over 60 days)"_s);
    EXPECT_EQ(translate(u"New {what}"_s, {{u"what"_s, u"car"_s}}), u"New car"_s);
    // English has no file to read.
    EXPECT_EQ(reads, 0);
}

// Parameters are applied one after another, so a value holding a placeholder is filled only when a
// later parameter names it: what becomes {name}, then name turns it into X; in the reverse order
// {name} stays.
TEST_F(LanguageTest, PlaceholdersFollowTheParameterOrder)
{
    EXPECT_EQ(translate(u"{what}"_s, {{u"what"_s, u"{name}"_s}, {u"name"_s, u"X"_s}}), u"X"_s);
    EXPECT_EQ(translate(u"{what}"_s, {{u"name"_s, u"X"_s}, {u"what"_s, u"{name}"_s}}), u"{name}"_s);
    // A placeholder without an entry stays; every occurrence is replaced.
    EXPECT_EQ(translate(u"{a} {b} {a}"_s, {{u"a"_s, u"1"_s}}), u"1 {b} 1"_s);
}

TEST_F(LanguageTest, HookReplacesTheTranslator)
{
    {
        // The hook lasts only while this scope object lives; inside the block it answers every key
        // with the key and an exclamation mark.
        const TranslateHookScope hook([](const QString &key, const TranslationParams &) { return key + u"!"_s; });
        EXPECT_EQ(translate(u"Yes"_s), u"Yes!"_s);
    }
    // Once the hook's block has closed, translation goes through the table again, so Yes comes
    // back as its table entry.
    const TranslationTableScope german({{u"Yes"_s, u"Ja"_s}});
    EXPECT_EQ(translate(u"Yes"_s), u"Ja"_s);
}
} // namespace
