// The home screen by keyboard alone, with its real QML: Tab reaches the navigation (rail or
// drawer), the dashboard's rows and the report cards, each list as one stop; the arrows
// move within it and Enter or Space opens what has the focus ring.

#include "engine/app_controller.h"
#include "support/controller_access.h"
#include "model/record_store.h"
#include "shell/ui_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace Qt::StringLiterals;

// gtest uses these overloads to print QString and QStringList values in failed expectations,
// quoted and bracketed, instead of as raw bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(u", "_s).toStdString() << ']';
}

namespace {
// Runs queued events, then flushes the deferred deletions a plain pass leaves pending, then runs
// what those deletions triggered.
void settle()
{
    processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    processEvents();
}

class KeyboardWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.reset();
        // A fresh store holds three cars, c1 to c3, and a single dashboard list returns them in
        // that order, giving rows named dashboardRow_c1 to dashboardRow_c3. The first report's
        // compute is replaced by an empty table so report cards need no data; the original is kept
        // in savedCompute.
        AppControllerTestAccess::setStore(*env.controller, std::make_unique<RecordStore>());
        for (int i = 1; i <= 3; ++i)
            env.controller->store().putRecord(Record(u"cars"_s, u"c%1"_s.arg(i), {{u"title"_s, u"Car %1"_s.arg(i)}}));
        DashboardListDefinition list;
        list.title = u"Slow stock"_s;
        list.emptyText = u"None"_s;
        list.records = [](const RecordStore &store) {
            QList<Record> rows;
            for (const QString &id : {u"c1"_s, u"c2"_s, u"c3"_s})
                rows.append(*store.findTable(u"cars"_s)->find(id));
            return rows;
        };
        env.definition.dashboardLists = {list};
        savedCompute = env.definition.reports[0].compute;
        env.definition.reports[0].compute = [](const RecordStore &) { return TableData{}; };
    }
    void TearDown() override
    {
        view.reset();
        settle();
        // Undoes each change SetUp made to the shared definition and store before env.reset, so
        // later tests see the real report and no extra list.
        env.definition.dashboardLists.clear();
        env.definition.reports[0].compute = savedCompute;
        AppControllerTestAccess::setStore(*env.controller, std::make_unique<RecordStore>());
        env.reset();
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
    }

    void show(int width, int height)
    {
        view = showAppRoot(width, height);
        AppControllerTestAccess::setLoaded(*env.controller, true);
        env.controller->notify();
        settle();
        // Activating the window lets the simulated key clicks reach its focus chain.
        view->requestActivate();
        settle();
    }
    QObject *find(const QString &name) const { return findObject(view->rootObject(), name); }
    // The name of the control that holds the keyboard, or of its nearest named parent.
    QString focused() const
    {
        for (QQuickItem *item = view->activeFocusItem(); item; item = item->parentItem())
            if (!item->objectName().isEmpty())
                return item->objectName();
        return u"(none)"_s;
    }
    bool ringShown() const
    {
        // visualFocus is the Qt Quick Controls flag set when focus arrived by keyboard, which is
        // what draws the focus ring.
        QQuickItem *item = view->activeFocusItem();
        return item && item->property("visualFocus").toBool();
    }
    void press(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(view.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
    }
    // Tabs from where the keyboard is until the named control has it; false when Tab
    // goes round the window without reaching it.
    bool tabTo(const QString &name, QStringList *walk = nullptr)
    {
        // The 30-press bound makes a control missing from the tab chain fail the test instead of
        // looping forever.
        for (int i = 0; i < 30; ++i) {
            press(Qt::Key_Tab);
            if (walk)
                walk->append(focused());
            if (focused() == name)
                return true;
        }
        return false;
    }

    UiEnvironment &env = UiEnvironment::get();
    QmlWarningTrap trap;
    std::unique_ptr<QQuickView> view;
    std::function<TableData(const RecordStore &)> savedCompute;
};

TEST_F(KeyboardWalk, RailThenDashboardRowsEachOneStop)
{
    show(1280, 720);
    QStringList walk;
    // On failure, the names passed so far show where the tab chain went instead.
    ASSERT_TRUE(tabTo(u"languageMenuButton"_s, &walk)) << walk.join(u", "_s).toStdString();
    walk.clear();
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        walk.append(focused());
    }
    // The selected destination, then the list's first row, then round to the header.
    EXPECT_EQ(walk, (QStringList{u"railEntry0"_s, u"dashboardRow_c1"_s, u"languageMenuButton"_s}));

    // Backtab from the header lands back on the row; Down twice moves from c1 to c3.
    press(Qt::Key_Backtab);
    ASSERT_EQ(focused(), u"dashboardRow_c1"_s);
    EXPECT_TRUE(ringShown());
    press(Qt::Key_Down, 2);
    EXPECT_EQ(focused(), u"dashboardRow_c3"_s);
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), u"dashboardRow_c3"_s) << "the last row stays";
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), u"dashboardRow_c2"_s);
    EXPECT_TRUE(ringShown());
    // Back-tab and Tab come back to the row last focused.
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"railEntry0"_s);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"dashboardRow_c2"_s);

    // Return on row c2 pushes that car's detail as a second page; its back button pops it again.
    press(Qt::Key_Return);
    auto *stack = find(u"pageStack"_s);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    auto *title = find(u"detailTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->property("text").toString().endsWith(u"Car 2"_s)) << title->property("text").toString().toStdString();
    QMetaObject::invokeMethod(find(u"detailBackButton"_s), "clicked");
    settle();
    EXPECT_EQ(stack->property("depth").toInt(), 1);
}

TEST_F(KeyboardWalk, RailEntriesOpenByKeyAndReportCardsToo)
{
    show(1280, 720);
    ASSERT_TRUE(tabTo(u"railEntry0"_s));
    EXPECT_TRUE(ringShown());
    auto *vm = find(u"homeViewModel"_s);
    ASSERT_TRUE(vm);
    // On the rail, Down only moves the focus ring, and Space or Return selects the focused entry.
    // Three more Downs from entry 1 reach entry 4, the reports page.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), u"railEntry1"_s);
    EXPECT_TRUE(ringShown());
    EXPECT_EQ(vm->property("selectedIndex").toInt(), 0) << "the arrows only move the focus";
    press(Qt::Key_Space);
    EXPECT_EQ(vm->property("selectedIndex").toInt(), 1);
    press(Qt::Key_Down, 3);
    EXPECT_EQ(focused(), u"railEntry4"_s);
    press(Qt::Key_Return);
    EXPECT_EQ(vm->property("selectedIndex").toInt(), 4);
    ASSERT_TRUE(find(u"reportsScreen"_s));

    // A single Tab from the rail reaches the first report card.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), u"reportEntry0"_s);
    EXPECT_TRUE(ringShown());
    press(Qt::Key_Return);
    auto *stack = find(u"pageStack"_s);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->property("depth").toInt(), 2) << "Enter opens the report";
    QMetaObject::invokeMethod(find(u"reportBackButton"_s), "clicked");
    settle();
    EXPECT_EQ(stack->property("depth").toInt(), 1);
}

TEST_F(KeyboardWalk, DrawerOpensOnTheSelectedEntryAndTheArrowsChoose)
{
    // At 800 wide the drawer replaces the rail; opening it by keyboard puts the focus on the
    // selected entry, 0 here, and shows the ring.
    show(800, 600);
    auto *drawer = find(u"navigationDrawer"_s);
    auto *vm = find(u"homeViewModel"_s);
    ASSERT_TRUE(drawer && vm);
    ASSERT_TRUE(tabTo(u"drawerButton"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }));
    settle();
    EXPECT_EQ(focused(), u"drawerEntry0"_s);
    EXPECT_TRUE(ringShown()) << "opened from the keyboard";
    press(Qt::Key_Down, 2);
    EXPECT_EQ(focused(), u"drawerEntry2"_s);
    EXPECT_TRUE(ringShown());
    // Return on entry 2 both closes the drawer and selects that destination.
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !drawer->property("visible").toBool(); }));
    settle();
    EXPECT_EQ(vm->property("selectedIndex").toInt(), 2);
}
} // namespace
