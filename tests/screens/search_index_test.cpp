/*
 * Checks SearchIndex, which answers a list's search from texts it makes per record, against
 * shownRecordIds, the plain collection pipeline. Both are given the same definition, store,
 * collection, query and filter. The Fixture keeps one RecordStore and one SearchIndex per
 * collection key, and each index lives across calls. So every comparison also tests how the index
 * notices edits, removals, resets, settings changes and clearing since its last use. The tests
 * drive it through change sequences, building in deadline-bounded slices, texts made on several
 * threads at once, background making with changes meanwhile, typing that narrows and widens the
 * query, and canSearch on its own.
 */
#include "screens/search_index.h"

#include "model/definition_builder.h"
#include "screens/collection_pipeline.h"
#include "screens/list_fixture.h"
#include "text/translate.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Every field type, a reference to another collection and one to its own, and a field
// named "number", which is shown as stored whatever its type.
const AppDefinition &indexDefinition()
{
    // Built once on the first call; the reference returned stays valid for the whole process, and
    // every test shares it.
    static const AppDefinition definition = [] {
        AppDefinition d;
        d.id = u"index"_s;
        d.defaultCurrency = u"Rs"_s;

        CollectionDefinition stock;
        stock.key = u"stock"_s;
        stock.titleField = u"name"_s;
        // owner refers to people, so a stock row's text depends on another collection.
        stock.fields = {field(u"name"_s, u"Name"_s, FieldType::text),
                        field(u"year"_s, u"Model year"_s, FieldType::number),
                        field(u"km"_s, u"Mileage"_s, FieldType::number),
                        field(u"price"_s, u"Price"_s, FieldType::money),
                        field(u"rate"_s, u"Rate"_s, FieldType::percent),
                        field(u"since"_s, u"Since"_s, FieldType::date),
                        field(u"fuel"_s, u"Fuel"_s, FieldType::choice),
                        field(u"owner"_s, u"owner"_s, FieldType::ref).refersTo(u"people"_s),
                        field(u"ok"_s, u"Checked"_s, FieldType::toggle),
                        field(u"notes"_s, u"Notes"_s, FieldType::multiline),
                        field(u"number"_s, u"Number"_s, FieldType::money)};
        // Index 6 is fuel. The options are set by position, so reordering the list above would put
        // them on another field.
        stock.fields[6].options = {u"Petrol"_s, u"Diesel"_s};
        d.collections.push_back(stock);

        CollectionDefinition people;
        people.key = u"people"_s;
        // Newest first, so its pipeline order differs from table order.
        people.newestFirst = true;
        people.fields = {field(u"name"_s, u"Name"_s, FieldType::text), field(u"phone"_s, u"Phone"_s, FieldType::phone)};
        d.collections.push_back(people);

        // Numbered, and part of another part: a change of one part's title shows in others.
        CollectionDefinition parts;
        parts.key = u"parts"_s;
        parts.numberPrefix = u"P-"_s;
        // of refers to parts itself, so a part's shown text depends on another part's title.
        parts.fields = {field(u"of"_s, u"of"_s, FieldType::ref).refersTo(u"parts"_s),
                        field(u"label"_s, u"Label"_s, FieldType::text)};
        d.collections.push_back(parts);

        // Nothing but its own values: its texts may be made in the background.
        CollectionDefinition lots;
        lots.key = u"lots"_s;
        lots.titleField = u"name"_s;
        // The same fields as stock, without the owner reference.
        lots.fields = {field(u"name"_s, u"Name"_s, FieldType::text),
                       field(u"year"_s, u"Model year"_s, FieldType::number),
                       field(u"km"_s, u"Mileage"_s, FieldType::number),
                       field(u"price"_s, u"Price"_s, FieldType::money),
                       field(u"rate"_s, u"Rate"_s, FieldType::percent),
                       field(u"since"_s, u"Since"_s, FieldType::date),
                       field(u"fuel"_s, u"Fuel"_s, FieldType::choice),
                       field(u"ok"_s, u"Checked"_s, FieldType::toggle),
                       field(u"notes"_s, u"Notes"_s, FieldType::multiline)};
        // Again index 6, the fuel choice.
        lots.fields[6].options = {u"Petrol"_s, u"Diesel"_s};
        d.collections.push_back(lots);
        return d;
    }();
    return definition;
}

// Dereferences the lookup directly, so the key must be one of the four collections above.
const CollectionDefinition &collectionOf(const QString &key)
{
    return *findCollection(indexDefinition(), key);
}

// Queries that meet every kind of shown text, and texts that QString::toLower lengthens or
// that hold characters outside the basic plane.
const QStringList queries{u"a"_s,   u"e"_s,      u"o"_s,         u"1"_s,      u"0"_s,      u"rs 1,"_s,  u"00"_s,
                          u"%"_s,   u".5"_s,     u"jan"_s,       u"2021"_s,   u"petrol"_s, u"diesel"_s, u"yes"_s,
                          u"no"_s,  u"amina"_s,  u"(untitled)"_s, u"p-"_s,     u"ä"_s,      u"straße"_s, u"i\u0307"_s,
                          u"σ"_s,   u"\U0001F600"_s, u"x\U0001F600"_s, u" "_s,     u"e "_s,     u"zz"_s,     u"-"_s,
                          u"gear"_s, u"n-1"_s,   u"?"_s,          u"\uFFFD"_s, u" half"_s};

struct Fixture {
    RecordStore store;
    std::map<QString, SearchIndex> indexes; // one per collection, as each list has its own

    // Also used to overwrite a record by reusing its id, as the change lists below do.
    void put(const QString &collection, const QString &id, Values values)
    {
        store.putRecord(Record(collection, id, std::move(values)));
    }
    // The index gives the plain pipeline's rows for every query, with and without a filter.
    void expectPipelineRows(const QString &collectionKey, const QString &when)
    {
        // Each call makes 66 comparisons: the 33 queries, once without a filter and once filtered
        // to Petrol.
        for (const QString &filter : {QString(), u"Petrol"_s}) {
            for (const QString &query : queries) {
                // QStringList equality checks order too, so the index must keep the pipeline's
                // sorting, not just its set of ids.
                EXPECT_EQ(shown(collectionKey, {query, filter}),
                          shownRecordIds(indexDefinition(), store, collectionOf(collectionKey), {query, filter}))
                    << when.toStdString() << ": " << collectionKey.toStdString() << " \"" << query.toStdString()
                    << "\" filter \"" << filter.toStdString() << "\"";
            }
        }
    }
    // operator[] creates an empty index the first time a key is used. shownPositions gives
    // positions into that index's ids, which are mapped back to record ids here.
    QStringList shown(const QString &collectionKey, const CollectionListState &state)
    {
        SearchIndex &index = indexes[collectionKey];
        const QList<qsizetype> positions =
            index.shownPositions(indexDefinition(), store, collectionOf(collectionKey), state);
        QStringList ids;
        for (qsizetype p : positions)
            ids.append(index.ids()[p]);
        return ids;
    }
    // The tests read true as a finished build, and false as one that stopped at the deadline with
    // work left.
    bool build(const QString &collectionKey, QDeadlineTimer deadline)
    {
        return indexes[collectionKey].build(indexDefinition(), store, collectionOf(collectionKey), deadline);
    }
};

void fillStock(Fixture &f)
{
    // p1 carries a phone; p2 has only a name.
    f.put(u"people"_s, u"p1"_s, {{u"name"_s, u"Amina"_s}, {u"phone"_s, u"0300 1234567"_s}});
    f.put(u"people"_s, u"p2"_s, {{u"name"_s, u"ÄRGER Straße"_s}});
    f.put(u"stock"_s, u"s1"_s,
          {{u"name"_s, u"Civic 2021"_s}, {u"year"_s, 2021}, {u"km"_s, 45000.0}, {u"price"_s, 1500000},
           {u"rate"_s, 12.5}, {u"since"_s, u"2024-01-05"_s}, {u"fuel"_s, u"Petrol"_s}, {u"owner"_s, u"p1"_s},
           {u"ok"_s, true}, {u"number"_s, u"N-1"_s}});
    // s2 has an empty name and stores text in its number and money fields.
    f.put(u"stock"_s, u"s2"_s,
          {{u"name"_s, QString()}, {u"km"_s, u"12000"_s}, {u"price"_s, u"abc"_s}, {u"fuel"_s, u"Diesel"_s},
           {u"owner"_s, u"p2"_s}, {u"ok"_s, false}, {u"notes"_s, u"İSTANBUL ΣΟΦΙΑ \U0001F600 gear\u001Fbox"_s}});
    // s3 mixes a lone surrogate in its name, an infinite price, a text year, a fuel outside the
    // options and an owner id that no record has.
    f.put(u"stock"_s, u"s3"_s,
          {{u"name"_s, u"Lone \xD800 half"_s}, {u"price"_s, std::numeric_limits<double>::infinity()},
           {u"rate"_s, 7}, {u"fuel"_s, u"Hydrogen"_s}, {u"owner"_s, u"nobody"_s}, {u"year"_s, u"twenty"_s}});
    f.put(u"stock"_s, u"s4"_s, {}); // nothing at all
    // a2 is part of a1, so renaming a1 must change what a2 shows.
    f.put(u"parts"_s, u"a1"_s, {{u"number"_s, u"P-0001"_s}, {u"label"_s, u"Gearbox"_s}});
    f.put(u"parts"_s, u"a2"_s, {{u"number"_s, u"P-0002"_s}, {u"of"_s, u"a1"_s}, {u"label"_s, u"Gear"_s}});
}

TEST(SearchIndex, GivesThePipelineRowsAcrossChanges)
{
    Fixture f;
    fillStock(f);
    // The first comparison for each collection starts from an empty index.
    f.expectPipelineRows(u"stock"_s, u"first build"_s);
    f.expectPipelineRows(u"people"_s, u"first build"_s);
    f.expectPipelineRows(u"parts"_s, u"first build"_s);

    // Each change, then every collection again from the same index object per collection.
    const std::vector<std::pair<QString, std::function<void(Fixture &)>>> changes = {
        {u"an edit of a searched record"_s,
         [](Fixture &g) {
             // A copy is edited and put back, so the store sees a change to an existing record.
             Record r = *g.store.findTable(u"stock"_s)->find(u"s1"_s);
             r.set(u"name"_s, u"Accord"_s);
             g.store.putRecord(r);
         }},
        {u"a new and a removed record"_s,
         [](Fixture &g) {
             g.put(u"stock"_s, u"s5"_s, {{u"name"_s, u"Alto"_s}, {u"fuel"_s, u"Petrol"_s}});
             g.store.removeRecord(Record(u"stock"_s, u"s2"_s));
         }},
        {u"a referenced record renamed"_s, [](Fixture &g) { g.put(u"people"_s, u"p1"_s, {{u"name"_s, u"Bushra"_s}}); }},
        {u"a part of another part renamed"_s,
         [](Fixture &g) { g.put(u"parts"_s, u"a1"_s, {{u"number"_s, u"P-0009"_s}, {u"label"_s, u"Axle"_s}}); }},
        {u"another currency"_s, [](Fixture &g) { g.store.setSettings({{u"currency"_s, u"AED"_s}}); }},
        {u"an unrelated counter"_s, [](Fixture &g) { g.store.setCounter(u"parts"_s, 3); }},
        {u"a reset"_s,
         [](Fixture &g) {
             g.store.reset();
             fillStock(g);
         }},
    };
    // The changes build on each other, since f is never refilled except by the reset. After each
    // step, every collection is compared using its same index object.
    for (const auto &[what, change] : changes) {
        change(f);
        for (const QString &c : {u"stock"_s, u"people"_s, u"parts"_s})
            f.expectPipelineRows(c, what);
    }

    // One index that serves another collection, then this one again.
    SearchIndex &moved = f.indexes[u"stock"_s];
    moved.shownPositions(indexDefinition(), f.store, collectionOf(u"parts"_s), {u"gear"_s, {}});
    f.expectPipelineRows(u"stock"_s, u"after serving parts"_s);
}

TEST(SearchIndex, ManyDistinctValuesAndSlicedBuilding)
{
    Fixture f;
    // 1500 records with distinct km and price values, so the index has many texts to make.
    for (int i = 0; i < 1500; ++i) {
        f.put(u"stock"_s, u"s%1"_s.arg(i),
              {{u"name"_s, u"Car %1"_s.arg(i)}, {u"km"_s, double(i) * 1.5}, {u"price"_s, i * 1000},
               {u"fuel"_s, i % 3 ? u"Petrol"_s : u"Diesel"_s},
               {u"since"_s, u"2023-0%1-1%2"_s.arg(1 + i % 9).arg(i % 10)}});
    }
    // A deadline already passed still makes some texts per call, and the calls end.
    int calls = 1;
    // A zero deadline has already expired, so each call stops after making some texts. The loop
    // counts the calls until one returns true.
    while (!f.build(u"stock"_s, QDeadlineTimer(0)))
        ++calls;
    // More than one call shows the build was actually split into slices.
    EXPECT_GT(calls, 1);
    f.expectPipelineRows(u"stock"_s, u"built in slices"_s);

    // Changes between slices of a build that the settings made start afresh.
    f.store.setSettings({{u"currency"_s, u"USD"_s}});
    // A settings change invalidates the finished build, so the next slice starts over and does not
    // finish.
    EXPECT_FALSE(f.build(u"stock"_s, QDeadlineTimer(0)));
    f.put(u"stock"_s, u"s7"_s, {{u"name"_s, u"Zebra"_s}, {u"km"_s, 77.25}});
    EXPECT_FALSE(f.build(u"stock"_s, QDeadlineTimer(0)));
    f.store.removeRecord(Record(u"stock"_s, u"s1"_s));
    f.put(u"stock"_s, u"s8"_s, {{u"name"_s, u"Yak"_s}, {u"price"_s, 5}});
    // Compared while the build is still unfinished, so searches must also be right from partly
    // made texts.
    f.expectPipelineRows(u"stock"_s, u"changed between slices"_s);
}

TEST(SearchIndex, TextsMadeAtOnceOnSeveralThreads)
{
    // Typed before any slice ran: the waiting texts are made on several threads together,
    // with repeated and distinct values, references and texts toLower changes.
    Fixture f;
    fillStock(f);
    // Includes an empty name; names repeat every five records.
    const QStringList names{u"Civic"_s, u"ÄRGER Straße"_s, u"İSTANBUL \U0001F600"_s, QString(), u"Gear box"_s};
    // Whole amounts are written without rounding up to 2^53; the others are rounded.
    const std::vector<std::function<Value(int)>> prices{
        [](int i) { return Value(i * 1000); },
        [](int) { return Value(u"abc"_s); },
        [](int i) { return Value(-2.5 * i); },
        [](int i) { return Value(1234.005 + i); },
        [](int i) { return Value(double((qint64(1) << 53) - i)); },
        [](int i) { return Value((qint64(1) << 53) + i); },
        [](int i) { return Value(1e21 * (i % 3 + 1)); },
        [](int i) { return Value(u"%1.5"_s.arg(i)); },
    };
    for (int i = 0; i < 5000; ++i) {
        // Repeats values on purpose: for multiples of 7 the number is i modulo 20, so i = 21 gives
        // "ÄRGER Straße 1", the same as i = 1.
        Values values{{u"name"_s, u"%1 %2"_s.arg(names[i % names.size()]).arg(i % 7 ? i : i % 20)},
                      {u"km"_s, i % 5 ? double(i) * 1.5 : 12000.0},
                      {u"price"_s, prices[size_t(i) % prices.size()](i)},
                      {u"rate"_s, 0.5 * (i % 9)},
                      {u"fuel"_s, i % 3 ? u"Petrol"_s : u"Diesel"_s},
                      {u"since"_s, u"2023-0%1-1%2"_s.arg(1 + i % 9).arg(i % 10)},
                      {u"owner"_s, i % 2 ? u"p1"_s : u"p2"_s},
                      {u"ok"_s, i % 2 == 0}};
        f.put(u"stock"_s, u"t%1"_s.arg(i), std::move(values));
        // People get repeated names and distinct phones.
        f.put(u"people"_s, u"q%1"_s.arg(i), {{u"name"_s, names[i % names.size()]}, {u"phone"_s, u"0300 %1"_s.arg(i)}});
    }
    f.expectPipelineRows(u"stock"_s, u"made at once"_s);
    f.expectPipelineRows(u"people"_s, u"made at once"_s);

    // Then with currency settings, which every money text shows (one that toLower lengthens),
    // and after an edit.
    f.store.setSettings({{u"currency"_s, u"USD"_s}, {u"decimals"_s, 2}});
    // t17 is replaced by a record holding only a name and a price.
    f.put(u"stock"_s, u"t17"_s, {{u"name"_s, u"Zebra"_s}, {u"price"_s, 77.25}});
    f.expectPipelineRows(u"stock"_s, u"made at once after the settings changed"_s);
    f.store.setSettings({{u"currency"_s, u"İΣ"_s}});
    f.expectPipelineRows(u"stock"_s, u"made at once in another currency"_s);
}

// Adds count records that mix well-formed and ill-formed values.
void fillLots(Fixture &f, int count)
{
    for (int i = 0; i < count; ++i) {
        // Some a thread without the store or the language cannot show: no title, a choice
        // that is not an option, a number where a text belongs.
        const Value name = i % 97 == 0 ? Value() : i % 101 == 0 ? Value(qint64(i)) : Value(u"Lot %1 Civic"_s.arg(i));
        f.put(u"lots"_s, u"l%1"_s.arg(i),
              {{u"name"_s, name},
               {u"year"_s, i % 11 ? Value(1990 + i % 40) : Value(u"twenty"_s)},
               {u"km"_s, i % 7 ? Value(100.0 * (i % 900)) : Value(12.75 * i)},
               {u"price"_s, i % 5 ? Value(5000 * (i % 700)) : Value(-0.5 * i)},
               {u"rate"_s, 0.25 * (i % 9)},
               {u"since"_s, i % 13 ? Value(u"2023-0%1-1%2"_s.arg(1 + i % 9).arg(i % 10)) : Value(u"soon"_s)},
               {u"fuel"_s, i % 89 == 0 ? u"Hydrogen"_s : i % 3 ? u"Petrol"_s : u"Diesel"_s},
               {u"ok"_s, i % 4 == 0 ? Value(u"maybe"_s) : Value(i % 2 == 0)},
               {u"notes"_s, i % 2 ? u"İSTANBUL gear"_s : QString()}});
    }
}

TEST(SearchIndex, TextsMadeInTheBackgroundGiveThePipelineRows)
{
    // Translated choices and toggles: the background finds them among the options' texts.
    const TranslateHookScope translated([](const QString &key, const TranslationParams &) {
        // Only Petrol and Yes are translated, into Benzin and Ja. Every other key passes through
        // unchanged, and the scope removes the hook when the test ends.
        return key == u"Petrol"_s ? u"Benzin"_s : key == u"Yes"_s ? u"Ja"_s : key;
    });
    const std::vector<std::pair<QString, std::function<void(Fixture &)>>> meanwhile = {
        {u"nothing"_s, [](Fixture &) {}},
        {u"an edit, a removal and a new record"_s,
         [](Fixture &g) {
             g.put(u"lots"_s, u"l5"_s, {{u"name"_s, u"Zebra"_s}, {u"price"_s, 77.25}});
             g.store.removeRecord(Record(u"lots"_s, u"l6"_s));
             g.put(u"lots"_s, u"new"_s, {{u"name"_s, u"Yak"_s}, {u"fuel"_s, u"Diesel"_s}});
         }},
        {u"another currency"_s, [](Fixture &g) { g.store.setSettings({{u"currency"_s, u"İΣ"_s}, {u"decimals"_s, 2}}); }},
        {u"a reset"_s,
         [](Fixture &g) {
             g.store.reset();
             fillLots(g, 1500);
         }},
        {u"the index cleared"_s, [](Fixture &g) { g.indexes[u"lots"_s].clear(); }},
    };
    // Each case starts from a fresh fixture of 3000 lots, so no two cases share an index.
    for (const auto &[what, change] : meanwhile) {
        Fixture f;
        fillLots(f, 3000);
        SearchIndex &index = f.indexes[u"lots"_s];
        // True means the background work started; the change is then made while that work may
        // still be running.
        ASSERT_TRUE(index.makeInBackground(indexDefinition(), f.store, collectionOf(u"lots"_s))) << what.toStdString();
        EXPECT_TRUE(index.isMakingInBackground());
        change(f);
        // After the search, the index must have stopped making in the background, whatever the
        // change did to the store or the index.
        f.expectPipelineRows(u"lots"_s, what);
        EXPECT_FALSE(index.isMakingInBackground());
    }

    // Texts that show other records are made with the store only, so not in the background.
    Fixture f;
    fillStock(f);
    fillLots(f, 3000);
    for (int i = 0; i < 2000; ++i)
        f.put(u"stock"_s, u"t%1"_s.arg(i), {{u"name"_s, u"Car %1"_s.arg(i)}, {u"owner"_s, u"p1"_s}});
    EXPECT_FALSE(f.indexes[u"stock"_s].makeInBackground(indexDefinition(), f.store, collectionOf(u"stock"_s)));
    // Too few waiting to be worth a thread.
    f.indexes[u"people"_s].build(indexDefinition(), f.store, collectionOf(u"people"_s));
    EXPECT_FALSE(f.indexes[u"people"_s].makeInBackground(indexDefinition(), f.store, collectionOf(u"people"_s)));
}

TEST(SearchIndex, NarrowsAndWidensWithTheTypedText)
{
    Fixture f;
    fillStock(f);
    // Fifty more records sharing the prefixes t, to and ta, for the typed text to narrow and widen
    // among.
    for (int i = 0; i < 50; ++i)
        f.put(u"stock"_s, u"t%1"_s.arg(i), {{u"name"_s, i % 2 ? u"Toyota Corolla %1"_s.arg(i) : u"Tata %1"_s.arg(i)},
                                           {u"fuel"_s, i % 3 ? u"Petrol"_s : u"Diesel"_s}});
    // Each query extends or shortens the one before, with jumps between unrelated ones.
    const QStringList typed{u"t"_s,      u"to"_s,     u"toy"_s, u"to"_s,      u"t"_s,       u"ta"_s,   u"tata 1"_s,
                            u"tata 12"_s, u"tata 1"_s, u"a"_s,   u"corolla"_s, u"olla 3"_s, u"toyota"_s};
    // The filter switched back and forth while typing, then a change between two runs.
    for (int run = 0; run < 2; ++run) {
        for (const QString &q : typed) {
            for (const QString &filter : {QString(), u"Diesel"_s}) {
                EXPECT_EQ(f.shown(u"stock"_s, {q, filter}),
                          shownRecordIds(indexDefinition(), f.store, collectionOf(u"stock"_s), {q, filter}))
                    << q.toStdString() << " filter " << filter.toStdString();
            }
        }
        f.put(u"stock"_s, u"t3"_s, {{u"name"_s, u"Tata Nano"_s}});
    }
}

TEST(SearchIndex, QueriesTheTextsCannotAnswer)
{
    // A character outside the basic plane is fine.
    EXPECT_TRUE(SearchIndex::canSearch(u"plain \U0001F600"_s));
    EXPECT_FALSE(SearchIndex::canSearch(u"a\u001Fb"_s)); // the separator of the texts' parts
}
} // namespace
