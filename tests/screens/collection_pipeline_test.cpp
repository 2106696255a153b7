/*
 * Tests shownRecordIds and recordRowView, the functions that decide which records the list screen
 * shows, in what order, and what each row says. Garage records with fixed contents feed
 * parameterised cases. Search is case-insensitive and keeps blanks. It goes through shown fields,
 * formatted money, referenced titles and translated choice texts, not through stored numbers or
 * ids. The status filter works on the first choice field and compares stored options exactly. Cars
 * keep table order and people are listed newest first. The row cases pin down the summary line and
 * the badge.
 */
#include "screens/collection_pipeline.h"
#include "screens/list_fixture.h"
#include "text/translate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Three cars (one with an empty fuel and state) and two people, in table order.
std::unique_ptr<AppController> garageWithRecords()
{
    auto c = makeGarageController();
    addRecord(*c, u"people"_s, u"x9q"_s, {{u"name"_s, u"Amina Khan"_s}, {u"phone"_s, u"0300 1234567"_s}});
    addRecord(*c, u"people"_s, u"p2"_s, {{u"name"_s, u"Bilal Shah"_s}});
    addRecord(*c, u"cars"_s, u"c1"_s,
              {{u"name"_s, u"Honda Civic"_s}, {u"colour"_s, u"Red"_s}, {u"fuel"_s, u"Petrol"_s},
               {u"price"_s, 1500.0}, {u"owner"_s, u"x9q"_s}, {u"state"_s, u"Sold"_s}});
    addRecord(*c, u"cars"_s, u"c2"_s,
              {{u"name"_s, u"Civic Type R"_s}, {u"colour"_s, u"Blue"_s}, {u"fuel"_s, u"Diesel"_s},
               {u"price"_s, qint64(2250000)}, {u"state"_s, u"Available"_s}});
    // c3 has no fuel or state, which gives the cases of a record under no filter option.
    addRecord(*c, u"cars"_s, u"c3"_s, {{u"name"_s, u"Toyota Corolla"_s}, {u"price"_s, 900}});
    return c;
}

// Runs the same pipeline the list model uses, with a chosen search and filter.
QStringList ids(const AppController &c, const QString &collection, const QString &search, const QString &filter = {})
{
    const CollectionDefinition *def = findCollection(c.definition(), collection);
    return shownRecordIds(c.definition(), c.store(), *def, CollectionListState{search, filter});
}

struct PipelineCase {
    const char *name;
    const char *collection;
    const char *search;
    const char *filter;
    QStringList expected;
    bool needsFormatter = false;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const PipelineCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListPipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(ListPipeline, ShowsTheExpectedRecordsInOrder)
{
    const PipelineCase &p = GetParam();
    const auto c = garageWithRecords();
    EXPECT_EQ(ids(*c, QString::fromUtf8(p.collection), QString::fromUtf8(p.search), QString::fromUtf8(p.filter)),
              p.expected);
}

// "civic " with its trailing blank matches only "Civic Type R", since "Honda Civic" ends there. "
// " finds nothing, because no shown text holds three blanks. "rs 1,500" finds c1 through its
// formatted price, while the stored 1500 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListPipeline,
    ::testing::Values(
        PipelineCase{"TableOrder", "cars", "", "", {u"c1"_s, u"c2"_s, u"c3"_s}},
        PipelineCase{"CapitalsFindMixedCase", "cars", "CIVIC", "", {u"c1"_s, u"c2"_s}},
        PipelineCase{"TrailingBlankIsKept", "cars", "civic ", "", {u"c2"_s}},
        PipelineCase{"OnlyBlanksFindNothing", "cars", "   ", "", {}},
        PipelineCase{"SearchesShownFieldsToo", "cars", "blu", "", {u"c2"_s}},
        PipelineCase{"FilterOnFirstChoiceField", "cars", "", "Petrol", {u"c1"_s}},
        PipelineCase{"EmptyFieldUnderNoOption", "cars", "", "Diesel", {u"c2"_s}},
        PipelineCase{"FilterIsCaseSensitive", "cars", "", "petrol", {}},
        PipelineCase{"SecondChoiceFieldIsNotTheFilter", "cars", "", "Sold", {}},
        PipelineCase{"FilterThenSearch", "cars", "red", "Diesel", {}},
        PipelineCase{"NewestFirst", "people", "", "", {u"p2"_s, u"x9q"_s}},
        PipelineCase{"FilterWithoutChoiceFieldHasNoEffect", "people", "", "Petrol", {u"p2"_s, u"x9q"_s}},
        PipelineCase{"CollectionWithoutRecords", "tags", "", "", {}},
        PipelineCase{"MoneyThroughItsFormattedText", "cars", "rs 1,500", "", {u"c1"_s}, true},
        PipelineCase{"MoneyWithGroupedThousands", "cars", "2,250,000", "", {u"c2"_s}, true},
        PipelineCase{"MoneyNotThroughTheStoredNumber", "cars", "1500", "", {}, true},
        PipelineCase{"ReferenceThroughTheReferencedTitle", "cars", "amina", "", {u"c1"_s}, true},
        PipelineCase{"ReferenceNotThroughTheStoredId", "cars", "x9q", "", {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Once Petrol shows as Benzin, search finds c1 only by "benzin". The filter still takes the stored
// "Petrol".
TEST(ListPipelineTranslation, ChoiceIsFoundThroughItsShownTranslation)
{
    const ScopedTranslation german({{u"Petrol"_s, u"Benzin"_s}, {u"Sold"_s, u"Verkauft"_s}});
    const auto c = garageWithRecords();
    EXPECT_EQ(ids(*c, u"cars"_s, u"benzin"_s), QStringList{u"c1"_s});
    EXPECT_EQ(ids(*c, u"cars"_s, u"petrol"_s), QStringList{});
    // The filter compares the stored English option.
    EXPECT_EQ(ids(*c, u"cars"_s, {}, u"Petrol"_s), QStringList{u"c1"_s});
}

// Cars have fuel before state among their choice fields, so fuel is the filter. People have none,
// and an unknown key gives no collection.
TEST(ListPipeline, FilterFieldIsTheFirstChoiceField)
{
    const AppDefinition &d = garageDefinition();
    ASSERT_NE(filterFieldOf(*findCollection(d, u"cars")), nullptr);
    EXPECT_EQ(filterFieldOf(*findCollection(d, u"cars"))->key, u"fuel"_s);
    EXPECT_EQ(filterFieldOf(*findCollection(d, u"people")), nullptr);
    EXPECT_EQ(findCollection(d, u"nope"), nullptr);
}

struct RowCase {
    const char *name;
    const char *collection;
    Values values;
    const char *summary;
    std::optional<BadgeSpec> badge;
};

void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListRow : public ::testing::TestWithParam<RowCase> {};

// The record is built but never put into the store. recordRowView works from the record passed in.
TEST_P(ListRow, SummaryAndBadge)
{
    const RowCase &p = GetParam();
    const auto c = makeGarageController();
    const Record record(QString::fromUtf8(p.collection), u"r1"_s, p.values);
    const RecordRowView row = recordRowView(c->definition(), c->store(), record);
    EXPECT_EQ(row.summary, QString::fromUtf8(p.summary));
    EXPECT_EQ(row.badge, p.badge);
}

// The summary joins the shown fields with a middle dot and drops empty ones, so colour and fuel
// give "Red · Petrol". A computed column keeps its label even with no value ("Words: "). The badge
// appears only when the state gives one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRow,
    ::testing::Values(
        RowCase{"FieldsJoinedByMiddleDot",
                "cars",
                {{u"name"_s, u"A"_s}, {u"colour"_s, u"Red"_s}, {u"fuel"_s, u"Petrol"_s}, {u"state"_s, u"Sold"_s}},
                "Red \u00B7 Petrol",
                BadgeSpec{u"Sold"_s, Colour::rgb(0xC62828)}},
        RowCase{"EmptyPartsDropped", "cars", {{u"name"_s, u"A"_s}, {u"fuel"_s, u"Diesel"_s}}, "Diesel", std::nullopt},
        RowCase{"NothingShown", "cars", {{u"name"_s, u"A"_s}}, "", std::nullopt},
        RowCase{"ComputedColumnKeptWhenEmpty", "notes", {}, "Words: ", std::nullopt},
        RowCase{"ComputedColumnWithValue", "notes", {{u"text"_s, u"two words"_s}}, "Words: 2", std::nullopt},
        RowCase{"NoFieldsOrColumnsShown", "tags", {{u"name"_s, u"x"_s}}, "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Both the label and the computed value show: "a b c" counts 3 words, under the translated label.
TEST(ListRow, ComputedColumnLabelIsTranslated)
{
    const ScopedTranslation german({{u"Words"_s, u"Wörter"_s}});
    const auto c = makeGarageController();
    const Record note(u"notes"_s, u"n"_s, {{u"text"_s, u"a b c"_s}});
    EXPECT_EQ(recordRowView(c->definition(), c->store(), note).summary, u"Wörter: 3"_s);
}
} // namespace
