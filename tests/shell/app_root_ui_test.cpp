/*
 * Drives the real app root QML in a QQuickView and checks what it shows. The tests cover the
 * loading view giving way to the home screen once the controller reports loaded, the rail or
 * drawer chosen by window width, the drawer closing before a page change, the language menu and
 * right-to-left mirroring, translated texts, the storage notice and the dashboard's welcome block.
 * Each test builds a view with showAppRoot, changes controller state through
 * AppControllerTestAccess and notify, then calls settle so bindings and deferred deletions have
 * run before items are looked up by object name. The fixture resets one UiEnvironment before and
 * after each test, and fails any test that left a QML warning in the trap.
 */
#include "engine/app_controller.h"
#include "support/controller_access.h"
#include "shell/ui_fixture.h"
#include "support/scoped_language.h"
#include "support/test_util.h"
#include "support/visible_texts.h"
#include "text/translate.h"
#include "ui/translator_bridge.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

namespace {
// Runs queued work, deferred deletions included, so replaced items are gone.
void settle()
{
    // The first pass runs queued work that may call deleteLater. A plain event pass leaves
    // deferred deletions pending, so they are flushed explicitly. The last pass runs whatever
    // those deletions triggered. Without this, find could still return an item that a loader or
    // stack has already replaced.
    processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processEvents();
}

class AppRootUi : public ::testing::Test {
protected:
    // env is a reference from UiEnvironment::get(), not owned by the fixture, so it is reset
    // before each test to drop controller or translator state left by an earlier one.
    void SetUp() override { env.reset(); }
    void TearDown() override
    {
        // The view and its items go first, and settle destroys them before env is reset, so no QML
        // binding reacts to the reset; only then are the warnings checked, joined one per line.
        view.reset();
        settle();
        env.reset();
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
    }

    // Precondition: a test has already assigned view through showAppRoot; view is dereferenced
    // without a check.
    QQuickItem *root() const { return view->rootObject(); }
    QObject *find(const QString &name) const { return findObject(root(), name); }
    // Marks the controller loaded and notifies, as happens once the documents are read; settle
    // lets the root replace the loading view with the home screen.
    void finishLoading()
    {
        AppControllerTestAccess::setLoaded(*env.controller, true);
        env.controller->notify();
        settle();
    }

    UiEnvironment &env = UiEnvironment::get();
    // Collects QML warnings for the fixture's lifetime; TearDown fails the test if any were
    // logged.
    QmlWarningTrap trap;
    std::unique_ptr<QQuickView> view;
};

// Calls the QML menu's itemAt through the meta-object system; item stays null if the call does not
// succeed.
QObject *menuItem(QObject *menu, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// Null and non-item objects count as not shown, so find's result can be passed straight in even
// when the name matches nothing.
bool isShown(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    return item && item->isVisible();
}
} // namespace

TEST_F(AppRootUi, LoadingViewThenHomeScreenForGood)
{
    view = showAppRoot(1280, 720);
    ASSERT_TRUE(root());
    EXPECT_TRUE(isShown(find(u"loadingView"_qs)));
    // The home screen may already be made, while the data is read, but it stays hidden.
    EXPECT_FALSE(isShown(find(u"homeScreen"_qs)));
    EXPECT_FALSE(isShown(find(u"headerBar"_qs)));
    // Made once the loading view's first frame is drawn, so it is ready when the data is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find(u"homeScreen"_qs) != nullptr; }, 5000));
    EXPECT_TRUE(isShown(find(u"loadingView"_qs)));
    EXPECT_FALSE(isShown(find(u"homeScreen"_qs)));

    finishLoading();
    // The loading view is destroyed, not only hidden, so after settle find returns null for it.
    EXPECT_EQ(find(u"loadingView"_qs), nullptr);
    EXPECT_TRUE(isShown(find(u"homeScreen"_qs)));
    EXPECT_EQ(find(u"headerTitle"_qs)->property("text").toString(), u"Tarnwell"_qs);
    EXPECT_TRUE(isShown(find(u"dashboardScreen"_qs)));

    // A later notification never brings the loading view back.
    AppControllerTestAccess::setLoaded(*env.controller, false);
    // Even with the loaded flag cleared and a fresh notify, the root keeps the home screen.
    env.controller->notify();
    settle();
    EXPECT_TRUE(isShown(find(u"homeScreen"_qs)));
}

// Breakpoints seen from the window: 1280 gives an extended rail, 1000 a compact rail, and 800
// hides the rail in favour of the drawer button.
TEST_F(AppRootUi, LayoutFollowsTheWindowWidth)
{
    view = showAppRoot(1280, 720);
    finishLoading();
    auto *rail = find(u"navigationRail"_qs);
    ASSERT_TRUE(rail);
    EXPECT_TRUE(isShown(rail));
    EXPECT_TRUE(rail->property("extended").toBool());
    EXPECT_FALSE(isShown(find(u"drawerButton"_qs)));

    view->resize(1000, 720);
    settle();
    EXPECT_TRUE(isShown(rail));
    EXPECT_FALSE(rail->property("extended").toBool());

    view->resize(800, 720);
    settle();
    EXPECT_FALSE(isShown(rail));
    EXPECT_TRUE(isShown(find(u"drawerButton"_qs)));
}

// At 800 wide only the drawer navigates; both recorders append to one list so the order of
// aboutToHide and selectedIndexChanged can be compared.
TEST_F(AppRootUi, DrawerClosesBeforeThePageChanges)
{
    view = showAppRoot(800, 600);
    finishLoading();
    auto *drawer = find(u"navigationDrawer"_qs);
    auto *vm = find(u"homeViewModel"_qs);
    ASSERT_TRUE(drawer && vm);
    QMetaObject::invokeMethod(drawer, "open");
    ASSERT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }));

    QStringList order;
    // The string-based SIGNAL and SLOT connections are used because the drawer and view model are
    // reached here only as QObject pointers.
    SignalRecorder closing(u"close"_qs, &order);
    SignalRecorder selecting(u"select"_qs, &order);
    QObject::connect(drawer, SIGNAL(aboutToHide()), &closing, SLOT(record()));
    QObject::connect(vm, SIGNAL(selectedIndexChanged()), &selecting, SLOT(record()));

    auto *entry = find(u"drawerEntry4"_qs);
    ASSERT_TRUE(entry);
    // Invoking clicked emits the signal synchronously, so order is complete right after the call,
    // before any close animation has run.
    QMetaObject::invokeMethod(entry, "clicked");
    EXPECT_EQ(order, (QStringList{u"close"_qs, u"select"_qs}));
    // The page is checked only once the drawer is hidden and replaced items are deleted; index 4
    // is expected to show the reports page.
    EXPECT_TRUE(waitUntil([&] { return !drawer->property("visible").toBool(); }));
    settle();
    EXPECT_EQ(vm->property("selectedIndex").toInt(), 4);
    EXPECT_TRUE(isShown(find(u"reportsScreen"_qs)));
}

// The menu holds seventeen entries with exactly one checked, named language_ plus the current
// code; choosing Arabic mirrors the header, drawer and menu, and German restores left-to-right.
TEST_F(AppRootUi, LanguageMenuListsSeventeenWithOneCheckedAndArabicMirrors)
{
    view = showAppRoot(1280, 720);
    finishLoading();
    auto *menu = find(u"languageMenu"_qs);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("count").toInt(), 17);
    auto checkedCodes = [&] {
        QStringList codes;
        for (int i = 0; i < 17; ++i) {
            QObject *item = menuItem(menu, i);
            if (item && item->property("checked").toBool())
                codes << item->objectName();
        }
        return codes;
    };
    EXPECT_EQ(checkedCodes(), QStringList{u"language_en"_qs});

    auto *title = qobject_cast<QQuickItem *>(find(u"headerTitle"_qs));
    ASSERT_TRUE(title);
    // In a 1280 wide window the title's left edge lies within 200 px of the left side; after
    // mirroring, its right edge must lie within 200 px of the right side.
    const double leftToRightX = title->mapToScene(QPointF(0, 0)).x();
    EXPECT_LT(leftToRightX, 200);

    QMetaObject::invokeMethod(menu, "open");
    settle();
    QObject *arabic = menuItem(menu, 1);
    ASSERT_TRUE(arabic);
    // Index 1 is expected to be Arabic, labelled in its own script; triggered is invoked as the
    // signal a user's choice would emit.
    EXPECT_EQ(arabic->property("text").toString(), u"العربية"_qs);
    QMetaObject::invokeMethod(arabic, "triggered");
    settle();

    // The translator reports ar and the check mark moves with it, so exactly one entry stays
    // checked.
    EXPECT_EQ(env.ui.translator->language(), u"ar"_qs);
    EXPECT_EQ(checkedCodes(), QStringList{u"language_ar"_qs});
    // The header runs from the right now, and so do the popups.
    EXPECT_GT(title->mapToScene(QPointF(title->width(), 0)).x(), 1280 - 200);
    // Mirrored, the drawer slides in from the right edge.
    EXPECT_EQ(find(u"navigationDrawer"_qs)->property("edge").toInt(), int(Qt::RightEdge));
    EXPECT_TRUE(menu->property("mirrored").toBool());
    auto *drawer = find(u"navigationDrawer"_qs);
    QMetaObject::invokeMethod(drawer, "open");
    ASSERT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }));
    EXPECT_TRUE(drawer->property("mirrored").toBool());
    // The content item's position is read while the drawer is open, because only then is it laid
    // out in the scene.
    auto *drawerContent = drawer->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(drawerContent);
    EXPECT_GT(drawerContent->mapToScene(QPointF(0, 0)).x(), 1280 - 400); // at the right edge
    QMetaObject::invokeMethod(drawer, "close");
    ASSERT_TRUE(waitUntil([&] { return !drawer->property("visible").toBool(); }));

    // The German entry is found by object name and triggered with the menu closed; the menu is
    // opened afterwards so mirrored is read from a shown popup.
    QMetaObject::invokeMethod(find(u"language_de"_qs), "triggered");
    settle();
    EXPECT_LT(title->mapToScene(QPointF(0, 0)).x(), 200);
    QMetaObject::invokeMethod(menu, "open");
    settle();
    EXPECT_FALSE(menu->property("mirrored").toBool());
}

TEST_F(AppRootUi, TextsFollowTheLanguage)
{
    // The hook returns German only for the Language key while the translator is on de, and defers
    // every other key to translateWithTable, so one string is controlled without a German table.
    const TranslateHookScope german([this](const QString &key, const TranslationParams &params) {
        if (env.ui.translator->language() == u"de"_qs && key == u"Language"_qs)
            return u"Sprache"_qs;
        return translateWithTable(key, params);
    });
    view = showAppRoot(1280, 720);
    finishLoading();
    auto *vm = find(u"homeViewModel"_qs);
    // Destination 5 is expected to be the settings page, which the next lines look up.
    QMetaObject::invokeMethod(vm, "selectDestination", Q_ARG(int, 5));
    settle();
    QObject *page = find(u"settingsScreen"_qs);
    ASSERT_NE(page, nullptr);
    QObject *heading = find(u"languageHeading"_qs);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), u"Language"_qs);

    // The heading's binding is re-evaluated in place when the language changes.
    env.ui.translator->setLanguage(u"de"_qs);
    settle();
    EXPECT_EQ(heading->property("text").toString(), u"Sprache"_qs);
    // The page itself was kept: the selection did not change.
    EXPECT_EQ(find(u"settingsScreen"_qs), page);
}

// The rail, the drawer, the page and the storage notice follow a change of language in
// place: the window then reads as one opened in that language.
TEST_F(AppRootUi, HomeScreenFollowsALanguageChange)
{
    // Each case opens the home screen at one width: 1280 gives the extended rail, 1000 the compact
    // rail, and 600 the drawer, which is opened so its entries count among the visible texts.
    struct Case {
        const char *name;
        int width;
        bool drawerOpen;
    };
    const Case cases[] = {{"extended rail", 1280, false}, {"compact rail", 1000, false}, {"drawer", 600, true}};
    // An unreadable document is added so the storage notice is shown and compared too; it is
    // removed and notified after the loop so later tests see no notice.
    AppControllerTestAccess::unreadableDocuments(*env.controller).append({u"cars.json"_qs, u"/data/cars.json"_qs, u"cut short"_qs});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // open swaps a new view in at the case's width, selects destination 4, opens the drawer
        // when the case asks, and returns the visible texts as one string. The old view goes into
        // shown and is destroyed when the lambda returns.
        auto open = [&] {
            auto shown = showAppRoot(c.width, 720);
            view.swap(shown);
            finishLoading();
            QMetaObject::invokeMethod(find(u"homeViewModel"_qs), "selectDestination", Q_ARG(int, 4));
            if (c.drawerOpen) {
                QObject *drawer = find(u"navigationDrawer"_qs);
                QMetaObject::invokeMethod(drawer, "open");
                EXPECT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }));
            }
            settle();
            return visibleTexts(view->contentItem());
        };
        ScopedLanguage language(env.ui.translator);
        language.recordKeys();
        const std::string english = open();
        // The language is switched while the window stays open. Its texts must differ from the
        // English ones and match exactly those of a window freshly opened in the same language.
        language.switchTo(u"de"_qs, language.pseudoTable());
        settle();
        const std::string switched = visibleTexts(view->contentItem());
        EXPECT_NE(switched, english);
        EXPECT_EQ(switched, open());
        // The view is dropped and settled so the next case starts with no window; ScopedLanguage
        // restores the translator at the end of each pass.
        view.reset();
        settle();
    }
    AppControllerTestAccess::unreadableDocuments(*env.controller).clear();
    env.controller->notify();
}

TEST_F(AppRootUi, ADocumentThatCouldNotBeReadIsNamedOnTheHomeScreen)
{
    view = showAppRoot(1280, 720);
    finishLoading();
    auto *banner = find(u"storageNotice"_qs);
    ASSERT_TRUE(banner);
    // While no document is unreadable, the notice exists but is hidden.
    EXPECT_FALSE(isShown(banner));

    AppControllerTestAccess::unreadableDocuments(*env.controller).append({u"cars.json"_qs, u"/data/cars.json.json"_qs, u"cut short"_qs});
    // The notice names the kept copy recorded in the data folder's keptFiles under the document's
    // key, not the document's own path.
    env.controller->dataFolder().keptFiles.insert(u"cars.json"_qs, u"/data/cars.json.json.unreadable-20261216-104501"_qs);
    env.controller->notify();
    settle();
    EXPECT_TRUE(isShown(banner));
    EXPECT_EQ(banner->property("text").toString(),
              u"Some stored records could not be read. The file was kept as /data/cars.json.json.unreadable-20261216-104501."_qs);
    // The shared controller and data folder are cleared and notified so later tests start without
    // the notice.
    AppControllerTestAccess::unreadableDocuments(*env.controller).clear();
    env.controller->dataFolder().keptFiles.clear();
    env.controller->notify();
}

namespace {
// The dashboard's welcome block stays only while every collection is empty; its button
// goes to the first collection.
TEST_F(AppRootUi, DashboardWelcomeUntilTheFirstRecord)
{
    view = showAppRoot(1280, 720);
    finishLoading();
    ASSERT_TRUE(isShown(find(u"dashboardScreen"_qs)));
    EXPECT_TRUE(isShown(find(u"welcomeBlock"_qs)));
    // The streamed message is printed only if the expectation fails.
    EXPECT_FALSE(isShown(find(u"tileGrid"_qs))) << "a definition without tiles shows no grid";

    QMetaObject::invokeMethod(find(u"startOwnRecordsButton"_qs), "clicked");
    settle();
    EXPECT_EQ(find(u"homeViewModel"_qs)->property("selectedIndex").toInt(), 1);

    // The record goes straight into the store. Only notify makes the dashboard recompute, and
    // destination 0 is reselected because the button left the dashboard.
    const Record car(u"cars"_qs, u"c1"_qs, {{u"make"_qs, u"Kia"_qs}});
    env.controller->store().putRecord(car);
    env.controller->notify();
    QMetaObject::invokeMethod(find(u"homeViewModel"_qs), "selectDestination", Q_ARG(int, 0));
    settle();
    EXPECT_FALSE(isShown(find(u"welcomeBlock"_qs)));
    env.controller->store().removeRecord(car);
    env.controller->notify();
    settle();
    EXPECT_TRUE(isShown(find(u"welcomeBlock"_qs)));
}
} // namespace
