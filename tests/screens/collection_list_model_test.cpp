/*
 * Tests CollectionListModel on a garage controller. Records are put into the store and the
 * controller's notify() is called. The model must then update its rows by record id with insert,
 * remove and change signals rather than a reset, while a QAbstractItemModelTester checks each
 * change. Search and status filter results are compared with shownRecordIds from the collection
 * pipeline, the reference for which rows show and in what order. Further tests cover empty-state
 * texts, toolbar and filter texts under translation, badge roles, the fresh state per collection
 * and the service hooks of the more menu.
 */
#include "screens/collection_list_model.h"
#include "support/controller_access.h"
#include "screens/collection_menu_actions.h"
#include "screens/collection_pipeline.h"
#include "screens/list_fixture.h"
#include "screens/screen_services.h"
#include "support/test_util.h"
#include "text/language.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct ModelUnderTest {
    // Declared before model, so it is destroyed after it, while the model still holds the raw
    // pointer given by setController.
    std::unique_ptr<AppController> controller = makeGarageController();
    CollectionListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    explicit ModelUnderTest(const QString &collection)
    {
        model.setController(controller.get());
        model.setCollectionKey(collection);
        // Made after the controller and collection are set, so it checks the model from its set-up
        // state. Fatal mode aborts the test on the first inconsistency.
        tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Reads each row's title once, so the notifications that follow meet rows already read.
    void fetchAllRows() // as a view showing every row would
    {
        for (int r = 0; r < model.rowCount(); ++r)
            model.data(model.index(r), CollectionListModel::TitleRole);
    }
    QString title(int row) const { return model.data(model.index(row), CollectionListModel::TitleRole).toString(); }
};

// Reusing an id replaces that record, which the tests use as an edit. An empty fuel leaves the
// field out.
void addCar(AppController &c, const QString &id, const QString &name, const QString &fuel = {})
{
    Values v{{u"name"_s, name}};
    if (!fuel.isEmpty())
        v.set(u"fuel"_s, fuel);
    addRecord(c, u"cars"_s, id, v);
}

// Records every modelReset, rowsInserted, rowsRemoved and dataChanged emission, so a test can
// check that a change came as fine-grained signals.
struct Spies {
    QSignalSpy reset, inserted, removed, changed;
    explicit Spies(QAbstractItemModel *m)
        : reset(m, &QAbstractItemModel::modelReset), inserted(m, &QAbstractItemModel::rowsInserted),
          removed(m, &QAbstractItemModel::rowsRemoved), changed(m, &QAbstractItemModel::dataChanged)
    {
    }
    void clear()
    {
        reset.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
    }
};

// rowsInserted and rowsRemoved carry (parent, first, last), so indices 1 and 2 hold the row range.
std::pair<int, int> rangeOf(const QList<QVariant> &signal) // rowsInserted / rowsRemoved
{
    return {signal.at(1).toInt(), signal.at(2).toInt()};
}

// dataChanged carries (topLeft, bottomRight, roles). The rows of the two indices give the changed
// range.
std::pair<int, int> changedRows(const QList<QVariant> &signal)
{
    return {signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()};
}

// Cars keep table order. A new record lands at the end (row 3 of 4), an edit changes only its own
// row, and a removal takes out row 0. None of these resets the model.
TEST(CollectionListModel, NotificationsUpdateRowsByRecordId)
{
    ModelUnderTest t(u"cars"_s);
    AppController &c = *t.controller;
    addCar(c, u"c1"_s, u"Alto"_s);
    addCar(c, u"c2"_s, u"Baleno"_s);
    addCar(c, u"c3"_s, u"City"_s);
    c.notify();
    ASSERT_EQ(t.model.recordIds(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));
    t.fetchAllRows();
    Spies spies(&t.model);

    addCar(c, u"c4"_s, u"Dayz"_s); // a save: the new record is the last row in table order
    c.notify();
    ASSERT_EQ(spies.inserted.size(), 1);
    EXPECT_EQ(rangeOf(spies.inserted.at(0)), std::make_pair(3, 3));
    EXPECT_TRUE(spies.changed.isEmpty());

    spies.clear();
    addCar(c, u"c2"_s, u"Baleno GLX"_s); // an edit keeps its place
    c.notify();
    ASSERT_EQ(spies.changed.size(), 1);
    EXPECT_EQ(changedRows(spies.changed.at(0)), std::make_pair(1, 1));
    EXPECT_EQ(t.title(1), u"Baleno GLX"_s);
    EXPECT_TRUE(spies.inserted.isEmpty());
    EXPECT_TRUE(spies.removed.isEmpty());

    spies.clear();
    // Removing straight from the store has no effect on the model until notify.
    c.store().removeRecord(Record(u"cars"_s, u"c1"_s));
    c.notify();
    ASSERT_EQ(spies.removed.size(), 1);
    EXPECT_EQ(rangeOf(spies.removed.at(0)), std::make_pair(0, 0));

    spies.clear();
    c.notify(); // a sync that changed nothing
    EXPECT_TRUE(spies.inserted.isEmpty() && spies.removed.isEmpty() && spies.changed.isEmpty());

    EXPECT_TRUE(spies.reset.isEmpty());
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c2"_s, u"c3"_s, u"c4"_s}));
}

// People are listed newest first, so p2 goes in at row 0 and p1 moves down.
TEST(CollectionListModel, NewestFirstInsertsTheNewRecordOnTop)
{
    ModelUnderTest t(u"people"_s);
    addRecord(*t.controller, u"people"_s, u"p1"_s, {{u"name"_s, u"Ali"_s}});
    t.controller->notify();
    Spies spies(&t.model);
    addRecord(*t.controller, u"people"_s, u"p2"_s, {{u"name"_s, u"Sara"_s}});
    t.controller->notify();
    ASSERT_EQ(spies.inserted.size(), 1);
    EXPECT_EQ(rangeOf(spies.inserted.at(0)), std::make_pair(0, 0));
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"p2"_s, u"p1"_s}));
    EXPECT_TRUE(spies.reset.isEmpty());
}

// The search is case-insensitive ("civ" finds "Honda Civic"). It keeps applying when notify brings
// new records.
TEST(CollectionListModel, SearchSurvivesANotificationAndSeesNewRecords)
{
    ModelUnderTest t(u"cars"_s);
    AppController &c = *t.controller;
    addCar(c, u"c1"_s, u"Honda Civic"_s);
    addCar(c, u"c2"_s, u"Corolla"_s);
    c.notify();
    t.model.onSearchChanged(u"civ"_s);
    ASSERT_EQ(t.model.recordIds(), QStringList{u"c1"_s});

    Spies spies(&t.model);
    addCar(c, u"c3"_s, u"Civic Hatch"_s);
    c.notify();
    EXPECT_EQ(t.model.searchText(), u"civ"_s);
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c1"_s, u"c3"_s}));
    EXPECT_TRUE(spies.reset.isEmpty());

    // A record put into the store without a notification still counts for the next keystroke.
    addCar(c, u"c4"_s, u"Civic Type R"_s);
    // Each new search text reads the store as it is now, so c4 appears although no notify reported
    // it.
    t.model.onSearchChanged(u"civi"_s);
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c1"_s, u"c3"_s, u"c4"_s}));

    // Narrowing and widening again.
    t.model.onSearchChanged(u"civic h"_s);
    EXPECT_EQ(t.model.recordIds(), QStringList{u"c3"_s});
    t.model.onSearchChanged(u"co"_s);
    EXPECT_EQ(t.model.recordIds(), QStringList{u"c2"_s});
    // An empty search shows every record again, in table order.
    t.model.onSearchChanged(QString());
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));
}

// The rows the model shows are those of the plain pipeline for the store as it is now.
void expectPipelineRows(const ModelUnderTest &t)
{
    // Assumes the model's collection exists in the definition; def is dereferenced unchecked.
    const AppController &c = *t.controller;
    const CollectionDefinition *def = findCollection(c.definition(), t.model.collectionKey());
    EXPECT_EQ(t.model.recordIds(), shownRecordIds(c.definition(), c.store(), *def,
                                                  CollectionListState{t.model.searchText(), t.model.filterValue()}))
        << "search " << t.model.searchText().toStdString();
}

// The search matches a record's own fields and the title of a record it references: c3's owner p1
// makes "amina" and, after the rename, "bushra" find c3. A choice is found through its translated
// text. Each step is checked against the pipeline after an edit, a removal, a rename of the
// referenced record and a language change.
TEST(CollectionListModel, SearchFollowsEditsReferencesAndLanguage)
{
    ModelUnderTest t(u"cars"_s);
    AppController &c = *t.controller;
    addRecord(c, u"people"_s, u"p1"_s, {{u"name"_s, u"Amina"_s}});
    addCar(c, u"c1"_s, u"Honda Civic"_s, u"Petrol"_s);
    addCar(c, u"c2"_s, u"Corolla"_s, u"Diesel"_s);
    addRecord(c, u"cars"_s, u"c3"_s, {{u"name"_s, u"Alto"_s}, {u"owner"_s, u"p1"_s}});
    c.notify();
    // "o" matches several fields across records and "zz" matches none, so both edge cases are
    // compared with the pipeline.
    for (const QString &q : {u"civic"_s, u"o"_s, u"CO"_s, u"al"_s, u"zz"_s}) {
        t.model.onSearchChanged(q);
        expectPipelineRows(t);
    }

    t.model.onSearchChanged(u"civic"_s);
    // c2's new name now contains "civic", so the current search gains c2 without a new keystroke.
    addCar(c, u"c2"_s, u"Corolla Civic-killer"_s, u"Diesel"_s); // an edit of this list's record
    c.notify();
    expectPipelineRows(t);
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c1"_s, u"c2"_s}));
    c.store().removeRecord(Record(u"cars"_s, u"c1"_s));
    c.notify();
    expectPipelineRows(t);

    t.model.onSearchChanged(u"amina"_s);
    // The car record is unchanged. Only the person it references is renamed, and the next search
    // must see the new title.
    addRecord(c, u"people"_s, u"p1"_s, {{u"name"_s, u"Bushra"_s}}); // the referenced title changes
    c.notify();
    t.model.onSearchChanged(u"bushra"_s);
    expectPipelineRows(t);
    EXPECT_EQ(t.model.recordIds(), QStringList{u"c3"_s});

    t.model.onSearchChanged(u"benzin"_s);
    {
        const ScopedTranslation german({{u"Petrol"_s, u"Benzin"_s}});
        addCar(c, u"c4"_s, u"Swift"_s, u"Petrol"_s);
        // Between the two calls no record changes, so the second call covers a language change
        // alone.
        c.notify(); // records changed; then the language changes without a record change
        c.notify();
        expectPipelineRows(t);
        EXPECT_EQ(t.model.recordIds(), QStringList{u"c4"_s});
    }
    // The translation scope has ended, so "Benzin" is no longer any record's text and "benzin"
    // finds nothing.
    c.notify(); // back to English
    expectPipelineRows(t);
    EXPECT_TRUE(t.model.recordIds().isEmpty());
}

// With many records, the searched texts are prepared in the event loop. After a save or a language
// change they must not give stale matches.
TEST(CollectionListModel, SearchPreparedBetweenEventsFollowsSavesAndTheLanguage)
{
    ModelUnderTest t(u"cars"_s);
    AppController &c = *t.controller;
    // i % 3 is zero for 100 of the 300 values (0, 3, …, 297), so 200 cars are Petrol. The language
    // check below counts on that.
    for (int i = 0; i < 300; ++i)
        addCar(c, u"c%1"_s.arg(i), u"Car %1"_s.arg(i), i % 3 ? u"Petrol"_s : u"Diesel"_s);
    c.notify();
    processEvents(); // the searched texts are made here
    for (const QString &q : {u"car 1"_s, u"car 12"_s, u"car 1"_s, u"diesel"_s, u"ca"_s}) {
        t.model.onSearchChanged(q);
        expectPipelineRows(t);
    }
    addCar(c, u"c12"_s, u"Renamed"_s);
    // "car 1" must drop c12 now that it is "Renamed", and must pick up the new c400.
    addCar(c, u"c400"_s, u"Car 1 new"_s);
    c.notify();
    processEvents();
    t.model.onSearchChanged(u"car 1"_s);
    expectPipelineRows(t);

    // The language changes with no notification of the controller; the search follows it.
    std::optional<LanguageFilesScope> files(std::in_place, [](QString code) -> QCoro::Task<std::optional<QByteArray>> {
        // Only "de" has a file, and it maps Petrol to Benzin.
        co_return code == u"de" ? std::optional<QByteArray>(R"({"Petrol": "Benzin"})") : std::nullopt;
    });
    t.model.onSearchChanged(u"benzin"_s);
    EXPECT_EQ(t.model.count(), 0);
    // setLanguage gets no notify from the controller, yet the current search "benzin" must now
    // match the 200 Petrol cars.
    runTask(setLanguage(u"de"_s));
    expectPipelineRows(t);
    EXPECT_EQ(t.model.count(), 200);
    // Ends the file scope before resetLanguageState, rather than after it when the test ends.
    files.reset();
    resetLanguageState();
}

// With 400 people named "Name 0", "Name 7" … "Name 2793", the search widens and narrows.
// RecordIdRole must agree with recordIds at every row each time.
TEST(CollectionListModel, NarrowingAndWideningNewestFirst)
{
    ModelUnderTest t(u"people"_s);
    for (int i = 0; i < 400; ++i)
        addRecord(*t.controller, u"people"_s, u"p%1"_s.arg(i), {{u"name"_s, u"Name %1"_s.arg(i * 7)}});
    t.controller->notify();
    t.fetchAllRows();
    for (const QString &q : {u"n"_s, u"name 1"_s, u"name 14"_s, u"name 1"_s, u"4"_s, u"name 2"_s, u""_s, u"7"_s}) {
        t.model.onSearchChanged(q);
        expectPipelineRows(t);
        for (int r = 0; r < t.model.rowCount(); ++r)
            ASSERT_EQ(t.model.data(t.model.index(r), CollectionListModel::RecordIdRole).toString(),
                      t.model.recordIds()[r]);
        t.fetchAllRows();
    }

    // A letter more only removes rows, one less only inserts them: the views keep the rest.
    t.model.onSearchChanged(u"name 1"_s);
    // Starting from "name 1", typing "4" can only drop rows ("Name 14" and "Name 140" pass, "Name
    // 168" goes). Deleting it can only bring rows back, so neither direction may reset.
    Spies spies(&t.model);
    t.model.onSearchChanged(u"name 14"_s);
    EXPECT_FALSE(spies.removed.isEmpty());
    EXPECT_TRUE(spies.inserted.isEmpty() && spies.reset.isEmpty());
    spies.clear();
    t.model.onSearchChanged(u"name 1"_s);
    EXPECT_FALSE(spies.inserted.isEmpty());
    EXPECT_TRUE(spies.removed.isEmpty() && spies.reset.isEmpty());
}

// Odd indices are named "Ali 1" and "Ali 3", so "ali" finds p3 and p1, newest first.
TEST(CollectionListModel, NewestFirstSearchAndFilter)
{
    ModelUnderTest t(u"people"_s);
    for (int i = 0; i < 5; ++i)
        addRecord(*t.controller, u"people"_s, u"p%1"_s.arg(i), {{u"name"_s, i % 2 ? u"Ali %1"_s.arg(i) : u"Sara"_s}});
    t.controller->notify();
    t.model.onSearchChanged(u"ali"_s);
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"p3"_s, u"p1"_s}));
    t.model.onStatusFilterChanged(u"Petrol"_s); // no choice field: no effect
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"p3"_s, u"p1"_s}));
}

// A swapped-in store drops c3 and c5, adds c7 and reorders the rest. After notify the rows follow
// the new order, and each title matches its id ("c7" gives "Car 7"), so no row keeps stale data.
TEST(CollectionListModel, ReorderedStoreGivesConsistentSignals)
{
    ModelUnderTest t(u"cars"_s);
    AppController &c = *t.controller;
    for (int i = 0; i < 6; ++i)
        addCar(c, u"c%1"_s.arg(i), u"Car %1"_s.arg(i));
    c.notify();
    t.fetchAllRows();

    // A restore swaps in a store holding some of the records in another order.
    auto fresh = std::make_unique<RecordStore>();
    for (int i : {4, 1, 2, 7, 0})
        fresh->putRecord(Record(u"cars"_s, u"c%1"_s.arg(i), {{u"name"_s, u"Car %1"_s.arg(i)}}));
    // Puts in a store other than the one the model was reading, as a restore does.
    AppControllerTestAccess::setStore(c, std::move(fresh));
    c.notify();
    EXPECT_EQ(t.model.recordIds(), (QStringList{u"c4"_s, u"c1"_s, u"c2"_s, u"c7"_s, u"c0"_s}));
    for (int r = 0; r < t.model.rowCount(); ++r)
        EXPECT_EQ(t.title(r), u"Car "_s + t.model.recordIds()[r].mid(1));
}

// A collection with no records shows its "yet" texts even while a search is set. A collection
// whose records are all excluded shows the no-matches texts.
TEST(CollectionListModel, EmptyStates)
{
    ModelUnderTest tags(u"tags"_s);
    tags.model.onSearchChanged(u"x"_s);
    EXPECT_EQ(tags.model.count(), 0);
    EXPECT_EQ(tags.model.emptyTitle(), u"No tags yet"_s);
    EXPECT_EQ(tags.model.emptyMessage(), u"Add your first one with the New button."_s);

    ModelUnderTest cars(u"cars"_s);
    addCar(*cars.controller, u"c1"_s, u"Alto"_s, u"Petrol"_s);
    cars.controller->notify();
    cars.model.onStatusFilterChanged(u"Diesel"_s); // the filter alone excludes every record
    EXPECT_EQ(cars.model.count(), 0);
    EXPECT_EQ(cars.model.emptyTitle(), u"No matches"_s);
    EXPECT_EQ(cars.model.emptyMessage(), u"Try another search."_s);
}

// The hint and the New label put the lowercased translated collection words into translated
// templates ("Cars" gives "Autos", then "autos suchen").
TEST(CollectionListModel, ToolbarTextsAndFilterChoices)
{
    const ScopedTranslation german({{u"Cars"_s, u"Autos"_s},
                                    {u"Car"_s, u"Auto"_s},
                                    {u"Search {what}"_s, u"{what} suchen"_s},
                                    {u"New {what}"_s, u"Neues {what}"_s},
                                    {u"All"_s, u"Alle"_s},
                                    {u"Petrol"_s, u"Benzin"_s}});
    ModelUnderTest t(u"cars"_s);
    EXPECT_EQ(t.model.searchHint(), u"autos suchen"_s);
    EXPECT_EQ(t.model.newRecordLabel(), u"Neues auto"_s);
    EXPECT_TRUE(t.model.hasFilter());
    const QVariantList options = t.model.filterOptions();
    // "All", with an empty value, comes first, then each option of the fuel field in order. An
    // option without a translation keeps its stored text.
    ASSERT_EQ(options.size(), 3);
    const auto item = [&](int i) {
        const QVariantMap m = options.at(i).toMap();
        return std::make_pair(m.value(u"value"_s).toString(), m.value(u"text"_s).toString());
    };
    EXPECT_EQ(item(0), std::make_pair(QString(), u"Alle"_s));
    EXPECT_EQ(item(1), std::make_pair(u"Petrol"_s, u"Benzin"_s));
    EXPECT_EQ(item(2), std::make_pair(u"Diesel"_s, u"Diesel"_s));

    EXPECT_EQ(t.model.filterIndex(), 0);
    t.model.onStatusFilterChanged(u"Diesel"_s);
    // Options 0, 1 and 2 are All, Petrol and Diesel, so the Diesel filter sits at index 2.
    EXPECT_EQ(t.model.filterIndex(), 2);
    t.model.onStatusFilterChanged(QVariant()); // an absent value is "All"
    EXPECT_EQ(t.model.filterValue(), QString());

    // People have no choice field, so there is no filter and no options.
    ModelUnderTest people(u"people"_s);
    EXPECT_FALSE(people.model.hasFilter());
    EXPECT_TRUE(people.model.filterOptions().isEmpty());
}

// The badge comes from the state field. Its label is translated, and its colour is checked as the
// exact RGB components.
TEST(CollectionListModel, RowRolesCarryTheBadge)
{
    const ScopedTranslation german({{u"Sold"_s, u"Verkauft"_s}});
    ModelUnderTest t(u"cars"_s);
    addRecord(*t.controller, u"cars"_s, u"c1"_s, {{u"name"_s, u"Alto"_s}, {u"state"_s, u"Sold"_s}});
    addRecord(*t.controller, u"cars"_s, u"c2"_s, {{u"name"_s, u"Baleno"_s}});
    t.controller->notify();
    const auto role = [&](int row, int r) { return t.model.data(t.model.index(row), r); };
    EXPECT_EQ(role(0, CollectionListModel::RecordIdRole).toString(), u"c1"_s);
    EXPECT_TRUE(role(0, CollectionListModel::HasBadgeRole).toBool());
    EXPECT_EQ(role(0, CollectionListModel::BadgeLabelRole).toString(), u"Verkauft"_s);
    EXPECT_EQ(role(0, CollectionListModel::BadgeColourRole).value<QColor>(), QColor(0xC6, 0x28, 0x28));
    EXPECT_FALSE(role(1, CollectionListModel::HasBadgeRole).toBool()); // the badge function gave nothing
}

// Switching collections drops the previous search and filter.
TEST(CollectionListModel, EachCollectionStartsWithAFreshState)
{
    ModelUnderTest t(u"cars"_s);
    t.model.onSearchChanged(u"abc"_s);
    t.model.onStatusFilterChanged(u"Petrol"_s);
    t.model.setCollectionKey(u"people"_s);
    EXPECT_EQ(t.model.searchText(), QString());
    EXPECT_EQ(t.model.filterValue(), QString());
}

// Records the text it was started with, so the test can see which service ran and for which
// collection key.
QCoro::Task<> noteStart(QStringList *started, QString what)
{
    started->append(what);
    co_return;
}

// Import and export start their own service with the model's collection key. "print" and an empty
// selection start neither.
TEST(CollectionListModel, MoreMenuRunsImportOnlyForImport)
{
    QStringList started;
    // Each hook records its own name joined to the key, which gives "import:cars".
    const auto recording = [&started](QString what) {
        return [&started, what](QObject *, AppController *, QString key) {
            return noteStart(&started, what + u':' + key);
        };
    };
    ScreenServices services;
    services.importCollection = recording(u"import"_s);
    services.exportCollection = recording(u"export"_s);
    const ScreenServicesScope installed(std::move(services));
    ModelUnderTest t(u"cars"_s);
    t.model.onMoreMenuSelected(u"import"_s);
    t.model.onMoreMenuSelected(u"export"_s);
    t.model.onMoreMenuSelected(u"print"_s);
    t.model.onMoreMenuSelected(QString());
    // Lets any started work run before the list is checked.
    processEvents();
    EXPECT_EQ(started, (QStringList{u"import:cars"_s, u"export:cars"_s}));
}
} // namespace
