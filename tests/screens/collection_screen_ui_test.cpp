/*
 * Tests that load the CollectionScreen QML into QQuickViews and drive it with simulated keys, then
 * check what it shows. Every view shares one QML engine and one AppController, both made on first
 * use and kept for the whole program. SetUp gives that controller a fresh RecordStore with 60
 * "cars" records and installs a message handler that collects warnings. TearDown restores the
 * previous handler and fails the test if any warning was collected. Tests reach QML items by
 * objectName through child(), and call settle() after edits that change rows, so that the list's
 * count is current before they read it.
 */
#include "screens/list_fixture.h"
#include "screens/page_host.h"
#include "screens/page_model.h"
#include "screens/screen_services.h"
#include "support/controller_access.h"
#include "support/scoped_language.h"
#include "support/test_util.h"
#include "support/visible_texts.h"
#include "ui/qml_engine_objects.h"
#include "ui/ui_setup.h"
#include "ui_singletons.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Lets GoogleTest show QString values in failure messages as quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// A list prints as bracketed, comma-separated items, for example [searchField, filterBox].
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(u", "_s).toStdString() << ']';
}

namespace {
// A function-local static, so the list exists on first use and the handler and the fixture share
// the same one.
QStringList &qmlWarnings()
{
    static QStringList w;
    return w;
}

// The handler that was installed before collectWarnings; TearDown restores it, and every message
// is still passed on to it.
QtMessageHandler previousHandler = nullptr;

// Debug and info messages are not collected, while warning, critical and fatal ones are. Every
// message is then handed to the previous handler, if there was one.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qmlWarnings().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The controller behind the App singleton, shared by every view of these tests, as is
// the engine.
AppController &appController()
{
    // The controller is released from its owner and never deleted, so it lives as long as the
    // shared engine that refers to it.
    static AppController *controller = makeGarageController().release();
    return *controller;
}

QQmlEngine &sharedEngine()
{
    // Built once, parented to the application object, with the controller provided to QML a single
    // time. Every later view therefore sees the same App singleton.
    static QQmlEngine *engine = [] {
        QQmlEngine *e = newUiEngine(QCoreApplication::instance());
        provideQmlObject(e, &appController());
        return e;
    }();
    return *engine;
}

// Sends one key click per character to the window, where its focus item receives it, so the text
// must be plain characters that map to keys.
void typeText(QWindow &window, const char *text)
{
    for (const char *p = text; *p; ++p)
        QTest::keyClick(&window, *p);
}

// Lays the rows out now rather than at the next frame, so that those the model removed are
// gone and the list's count, which it announces at layout, is current.
void settle(QQuickView &view)
{
    processEvents();
    // Events are processed before the call so the model's changes reach the list, and again after
    // so the updates caused by the layout are delivered. The list is found by its objectName and
    // forceLayout is invoked by name.
    QMetaObject::invokeMethod(view.rootObject()->findChild<QQuickItem *>(u"recordList"_s), "forceLayout");
    processEvents();
}

// Holds the store reset, the warning capture and the view loading that every test here uses.
class CollectionScreenUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppController &c = appController();
        // Each test starts from an empty store and then adds 60 cars. Odd i gives Petrol and even
        // i gives Diesel; i divisible by 3 is Sold, otherwise Available. For example, c3 is Petrol
        // and Sold, and c4 is Diesel and Available.
        AppControllerTestAccess::setStore(c, std::make_unique<RecordStore>());
        for (int i = 1; i <= 60; ++i)
            addRecord(c, u"cars"_s, u"c%1"_s.arg(i),
                      {{u"name"_s, u"Car %1"_s.arg(i)},
                       {u"colour"_s, u"Red"_s},
                       {u"fuel"_s, i % 2 ? u"Petrol"_s : u"Diesel"_s},
                       {u"state"_s, i % 3 ? u"Available"_s : u"Sold"_s}});
        // Cleared before the handler is installed, so messages from earlier tests do not count
        // against this one.
        qmlWarnings().clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        // The previous handler is put back before the check, so later messages are no longer
        // collected.
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
    }

    // Makes a new top-level view on the shared engine and passes collectionKey as an initial
    // property of the screen. A failed load or exposure only records an EXPECT failure, so the
    // view is returned anyway.
    std::unique_ptr<QQuickView> load(const QString &collection)
    {
        auto view = std::make_unique<QQuickView>(&sharedEngine(), nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        EXPECT_TRUE(loadFromModule(*view, u"Tarnwell"_s, u"CollectionScreen"_s, {{u"collectionKey"_s, collection}}));
        view->resize(800, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Searches the root's QObject descendants by objectName and returns null when there is no
    // match or the match is not a T.
    template<class T = QQuickItem>
    static T *child(QQuickView &view, const char *name)
    {
        return view.rootObject()->findChild<T *>(QString::fromLatin1(name));
    }
};

// Typing "car" matches all 60 names. Records then arrive through notify(), and the search text,
// focus and scroll position must survive the update while the rows change.
TEST_F(CollectionScreenUi, NotificationWhileSearchingKeepsTextFocusAndScroll)
{
    auto view = load(u"cars"_s);
    QQuickItem *search = child(*view, "searchField");
    QQuickItem *list = child(*view, "recordList");
    ASSERT_TRUE(search && list);

    search->forceActiveFocus();
    typeText(*view, "car");
    processEvents();
    ASSERT_EQ(search->property("text").toString(), u"car"_s);
    EXPECT_EQ(list->property("count").toInt(), 60);

    list->setProperty("contentY", 400.0);
    processEvents();
    const double scrolled = list->property("contentY").toDouble();
    ASSERT_GT(scrolled, 0.0);

    // c61 is a new id but c5 already exists, so the list grows by one, from 60 to 61.
    addRecord(appController(), u"cars"_s, u"c61"_s, {{u"name"_s, u"Car 61"_s}});
    addRecord(appController(), u"cars"_s, u"c5"_s, {{u"name"_s, u"Car 5 (sold)"_s}, {u"state"_s, u"Sold"_s}});
    appController().notify();
    processEvents();

    EXPECT_EQ(search->property("text").toString(), u"car"_s);
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_EQ(list->property("count").toInt(), 61);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), scrolled);
}

// "zzz" matches no record, so the empty state shows the no-matches title. The tags collection has
// no records in the store, so it shows its own empty title and hides the filter box.
TEST_F(CollectionScreenUi, EmptyStatesAndFilter)
{
    auto view = load(u"cars"_s);
    QQuickItem *search = child(*view, "searchField");
    QQuickItem *empty = child(*view, "emptyState");
    ASSERT_TRUE(search && empty);
    EXPECT_FALSE(empty->isVisible());

    search->forceActiveFocus();
    typeText(*view, "zzz");
    settle(*view);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(child<QObject>(*view, "emptyTitle")->property("text").toString(), u"No matches"_s);

    auto tags = load(u"tags"_s);
    EXPECT_TRUE(child(*tags, "emptyState")->isVisible());
    EXPECT_EQ(child<QObject>(*tags, "emptyTitle")->property("text").toString(), u"No tags yet"_s);
    EXPECT_FALSE(child(*tags, "filterBox")->isVisible());
}

// The toolbar, the rows and their badges, the chosen filter and the empty states follow a
// change of language in place: the screen then reads as one opened in that language.
TEST_F(CollectionScreenUi, TextsFollowALanguageChange)
{
    // One screen setup: a collection, an optional status filter (empty means none) and optional
    // search text (empty means none).
    struct Case {
        const char *name;
        QString collection;
        QString filter;
        const char *search;
    };
    const Case cases[] = {
        {"rows", u"cars"_s, QString(), ""},
        {"chosen filter", u"cars"_s, u"Diesel"_s, ""},
        {"no matches", u"cars"_s, QString(), "zzz"},
        {"empty collection", u"tags"_s, QString(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a screen as the case describes: it sets the filter through the model's
        // onStatusFilterChanged, then types the search and settles. It is called once before the
        // switch and once after, so the switched screen can be compared with a fresh one.
        auto open = [&] {
            auto view = load(c.collection);
            auto *model = view->rootObject()->property("listModel").value<QObject *>();
            if (!c.filter.isEmpty())
                QMetaObject::invokeMethod(model, "onStatusFilterChanged", Q_ARG(QVariant, c.filter));
            if (*c.search) {
                child(*view, "searchField")->forceActiveFocus();
                typeText(*view, c.search);
            }
            settle(*view);
            return view;
        };
        // A new scope for each case, created before the first screen of the case opens.
        ScopedLanguage language(translatorOf(&sharedEngine()));
        language.recordKeys();
        auto view = open();
        const std::string english = visibleTexts(view->rootObject());
        language.switchTo(u"de"_s, language.pseudoTable());
        settle(*view);
        const std::string switched = visibleTexts(view->rootObject());
        // The switched texts must differ from the English ones, which shows the table changed
        // something. They must also equal the texts of a screen opened after the switch.
        EXPECT_NE(switched, english);
        EXPECT_EQ(switched, visibleTexts(open()->rootObject()));
    }
}

// The name of the control that holds the keyboard (or of its nearest named parent).
QString focusedName(QQuickWindow &window)
{
    // Walks from the focus item up through the visual parents, so focus inside an unnamed part of
    // a control reports the control's name.
    for (QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    return u"(none)"_s;
}

// Remembers the pages the screens open, and frees them.
class RecordingPageHost : public PageHost {
public:
    explicit RecordingPageHost(AppController *controller) : m_controller(controller) {}
    AppController *controller() const override { return m_controller; }
    void pushPage(PageModel *page) override
    {
        titles.append(page->property("title").toString());
        // deleteLater rather than delete, so the page is not destroyed inside the call that pushed
        // it.
        page->deleteLater();
    }
    void popPage(PageModel *) override {}
    void showSnackbar(const QString &, int) override {}
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return false; }
    QStringList titles;

private:
    AppController *m_controller;
};

// Tab runs through the toolbar and then into the list as one stop; the arrows move between
// the rows, which show the focus ring, and Enter or Space opens the focused one.
TEST_F(CollectionScreenUi, KeyboardReachesTheRowsAndOpensThem)
{
    // The host is installed through a ScreenServicesScope, so the pages this screen opens reach
    // it.
    RecordingPageHost host(&appController());
    ScreenServices services;
    services.pageHost = &host;
    const ScreenServicesScope installed(std::move(services));
    auto view = load(u"cars"_s);
    view->requestActivate();
    settle(*view);
    auto *list = child(*view, "recordList");
    ASSERT_TRUE(list);
    auto rowTitle = [&](QQuickItem *row) { return row ? row->property("title").toString() : QString(); };
    // The detail page's title ends with the record's.
    auto opened = [&](const QString &title) {
        QStringList ends;
        for (const QString &t : host.titles)
            ends.append(t.endsWith(title) ? title : t);
        return ends;
    };
    auto current = [&] { return list->property("currentItem").value<QQuickItem *>(); };

    QStringList walk;
    // Six Tabs: the four toolbar controls, one stop for the whole list, then back round to the
    // search field.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Tab);
        processEvents();
        walk.append(focusedName(*view));
    }
    ASSERT_EQ(walk.size(), 6);
    // The row's name is built from the current row's recordId rather than written out, because the
    // row order comes from the model.
    const QString firstRow = u"recordRow_"_s + current()->property("recordId").toString();
    EXPECT_EQ(walk, (QStringList{u"searchField"_s, u"filterBox"_s, u"newRecordButton"_s, u"moreMenuButton"_s, firstRow,
                                 u"searchField"_s}));

    // Back-tab from the search field lands on the list's current row, which shows its ring.
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    processEvents();
    ASSERT_EQ(focusedName(*view), firstRow);
    QQuickItem *row = view->activeFocusItem();
    EXPECT_TRUE(row->property("visualFocus").toBool());
    auto *ring = row->findChild<QQuickItem *>(u"focusRing"_s);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());

    // Down past the rows on screen: the list follows the keyboard.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(view.get(), Qt::Key_Down);
    processEvents();
    // Twenty Downs from row 0 give currentIndex 20.
    EXPECT_EQ(list->property("currentIndex").toInt(), 20);
    row = view->activeFocusItem();
    ASSERT_EQ(row, current());
    EXPECT_TRUE(row->property("visualFocus").toBool());
    // The row's top and bottom, in list coordinates, must lie within the list's height, with half
    // a pixel of slack for rounding.
    const QPointF top = row->mapToItem(list, QPointF(0, 0));
    EXPECT_GE(top.y(), -0.5);
    EXPECT_LE(top.y() + row->height(), list->height() + 0.5) << "the focused row is scrolled into view";
    QTest::keyClick(view.get(), Qt::Key_Up);
    processEvents();
    EXPECT_EQ(list->property("currentIndex").toInt(), 19);

    const QString chosen = rowTitle(current());
    QTest::keyClick(view.get(), Qt::Key_Return);
    processEvents();
    // Return opens the current row once, and Space opens it a second time, so two titles are
    // recorded.
    EXPECT_EQ(opened(chosen), QStringList{chosen});
    QTest::keyClick(view.get(), Qt::Key_Space);
    processEvents();
    EXPECT_EQ(opened(chosen), (QStringList{chosen, chosen}));

    // Tab leaves the list as one stop, and back-tab comes back to the row last focused.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    processEvents();
    EXPECT_EQ(focusedName(*view), u"searchField"_s);
    QTest::keyClick(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    processEvents();
    EXPECT_EQ(rowTitle(view->activeFocusItem()), chosen);

    // A search that empties the list and then finds rows again: Tab still reaches a row.
    child(*view, "searchField")->forceActiveFocus(Qt::TabFocusReason);
    typeText(*view, "zzz");
    settle(*view);
    ASSERT_EQ(list->property("count").toInt(), 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.get(), Qt::Key_Backspace);
    settle(*view);
    ASSERT_GT(list->property("count").toInt(), 0);
    walk.clear();
    // Four Tabs from the search field pass the filter box, the new-record button and the more-menu
    // button, then reach the list.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view.get(), Qt::Key_Tab);
        processEvents();
    }
    EXPECT_TRUE(focusedName(*view).startsWith(u"recordRow_"_s)) << focusedName(*view).toStdString();
}

// The More menu is gone before its choice runs: the file dialogs it opens wait for the user,
// and a menu still open would stay drawn behind them.
TEST_F(CollectionScreenUi, MoreMenuClosesBeforeItsChoiceRuns)
{
    // The import callback records the collection, marked when the menu was still visible as it
    // ran. It must not run synchronously inside triggered, and must run once the menu has closed.
    auto view = load(u"cars"_s);
    auto *menu = child<QObject>(*view, "moreMenu");
    ASSERT_TRUE(menu);
    QStringList seen;
    ScreenServices services = screenServices();
    services.importCollection = [&](QObject *, AppController *, QString collection) -> QCoro::Task<> {
        seen.append(collection + (menu->property("visible").toBool() ? u" (menu shown)"_s : QString()));
        co_return;
    };
    const ScreenServicesScope installed(std::move(services));
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    QObject *item = nullptr;
    // Keeps the last object found with that name when several share it.
    for (QObject *o : view->rootObject()->findChildren<QObject *>(u"importMenuItem"_s))
        item = o;
    ASSERT_TRUE(item);
    QMetaObject::invokeMethod(item, "triggered");
    EXPECT_TRUE(seen.isEmpty()) << "not while the menu is open";
    EXPECT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QStringList{u"cars"_s});
}
} // namespace
