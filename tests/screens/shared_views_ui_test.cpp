// The table card and the date picker with their real QML, offscreen: where the cells' texts
// sit in both directions, and the picker's month and weekday names in the interface language.

#include "record_screens_fixture.h"

#include "screens/table_card_model.h"
#include "support/qml_warning_trap.h"
#include "support/test_util.h"
#include "ui/translator_bridge.h"
#include "ui_singletons.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {
// One engine for the whole process, created on first use and parented to the application. Every
// test shares it, so a test that changes its language restores it afterwards.
QQmlEngine &engine()
{
    static QQmlEngine *e = newUiEngine(QCoreApplication::instance());
    return *e;
}

// Compiles qml under a fixed qrc URL and expects a window at the root. On success it shows and
// activates the window, lets events run, and hands ownership to the caller. On any failure it
// returns empty, deleting a root that is not a window.
std::unique_ptr<QQuickWindow> load(const QByteArray &qml)
{
    QQmlComponent component(&engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/tests/view.qml")));
    QObject *object = component.create();
    EXPECT_NE(object, nullptr) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(object);
    EXPECT_NE(window, nullptr);
    if (!window) {
        delete object;
        return {};
    }
    window->show();
    window->requestActivate();
    processEvents(20);
    return std::unique_ptr<QQuickWindow>(window);
}

// Searches depth first in child order and returns the first match below root, never root itself,
// or null.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// Collects every visible item below root whose text property equals text, searching into all
// children. An item with no text property reads as an empty string.
QList<QQuickItem *> itemsWithText(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->property("text").toString() == text)
            found.append(child);
        found.append(itemsWithText(child, text));
    }
    return found;
}

// The drawn text's left and right edge in window coordinates.
struct Span {
    double left, right;
};
// Works out the drawn text's edges from its content width, padding and effective alignment. For
// example, a 100-wide item with 8 padding on each side and 40 of right-aligned text starts at 8 +
// (84 - 40) = 52 and ends at 92, before mapping to the window.
Span textSpan(QQuickItem *text)
{
    const double width = text->property("contentWidth").toDouble();
    const double padLeft = text->property("leftPadding").toDouble();
    const double padRight = text->property("rightPadding").toDouble();
    const double inner = text->width() - padLeft - padRight;
    // The effective alignment already reflects layout mirroring, so right-to-left cases need
    // nothing extra here.
    const int align = text->property("effectiveHorizontalAlignment").toInt();
    double x = padLeft;
    if (align == Qt::AlignRight)
        x += inner - width;
    else if (align == Qt::AlignHCenter)
        x += (inner - width) / 2;
    // Both ends are mapped and then ordered, so a mirrored mapping still gives left below right.
    const QPointF a = text->mapToScene(QPointF(x, 0));
    const QPointF b = text->mapToScene(QPointF(x + width, 0));
    return {std::min(a.x(), b.x()), std::max(a.x(), b.x())};
}

// Each test gets gtest's Test together with a fresh ScreensFixture, with its own controller and
// fake page host.
struct SharedViewsTest : ::testing::Test, ScreensFixture {};

// The parameter is true for right to left.
class TableCardAlignment : public SharedViewsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TableCardAlignment, NumbersLineUpAtTheEndAndTheFirstColumnKeepsItsPadding)
{
    const bool rightToLeft = GetParam();
    TableData data;
    // A numeric column between two text columns, the last of which takes the width left over.
    data.headers = {QStringLiteral("#"), QStringLiteral("Car"), QStringLiteral("Price"), QStringLiteral("Note")};
    // The second row has only three cells, leaving its note empty.
    data.rows = {{Value(QStringLiteral("1")), Value(QStringLiteral("Toyota Corolla Altis")), Value(1000000.0),
                  Value(QStringLiteral("x"))},
                 {Value(QStringLiteral("2")), Value(QStringLiteral("Alto")), Value(50000.0)}};
    // Only the Price column, index 2, is money.
    data.moneyColumns = {2};
    TableCardModel model(buildTableCard(controller, data));
    // The cells are looked up by these texts, formatted as money by the same controller.
    const QString big = formatComputedValue(controller, Value(1000000.0), true);
    const QString small = formatComputedValue(controller, Value(50000.0), true);

    // Constructed before loading, so warnings from creating the window are caught too.
    const QmlWarningTrap trap;
    auto window = load(QByteArrayLiteral(R"(
import QtQuick
import Tarnwell
Window {
    width: 900; height: 300
    property alias card: table.card
    property bool mirrored: false
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: mirrored
        LayoutMirroring.childrenInherit: true
        TableCard { id: table; x: 20; y: 20; width: 600 }
    }
}
)"));
    ASSERT_TRUE(window);
    // mirrored drives LayoutMirroring over the card and everything inside it.
    window->setProperty("mirrored", rightToLeft);
    window->setProperty("card", QVariant::fromValue(static_cast<QObject *>(&model)));
    // The table makes its cells when the window next renders.
    QTest::qWait(100);

    const QList<QQuickItem *> bigCells = itemsWithText(window->contentItem(), big);
    const QList<QQuickItem *> smallCells = itemsWithText(window->contentItem(), small);
    const QList<QQuickItem *> firstCells = itemsWithText(window->contentItem(), QStringLiteral("1"));
    const QList<QQuickItem *> carCells = itemsWithText(window->contentItem(), QStringLiteral("Alto"));
    const QList<QQuickItem *> longCarCells = itemsWithText(window->contentItem(), QStringLiteral("Toyota Corolla Altis"));
    // Each text must appear exactly once among visible items, so the spans below measure the right
    // cell.
    ASSERT_EQ(bigCells.size(), 1);
    ASSERT_EQ(smallCells.size(), 1);
    ASSERT_EQ(firstCells.size(), 1);
    ASSERT_EQ(carCells.size(), 1);
    ASSERT_EQ(longCarCells.size(), 1);
    const Span b = textSpan(bigCells.first());
    const Span s = textSpan(smallCells.first());
    const Span c = textSpan(carCells.first());
    const Span lc = textSpan(longCarCells.first());
    const Span first = textSpan(firstCells.first());
    // The card sits at x 20 in the window and is 600 wide.
    const double cardLeft = 20, cardRight = 620;
    if (!rightToLeft) {
        // Left to right, numbers align at their right edge and texts at their left, with the
        // longer number starting more than 5 further left.
        EXPECT_NEAR(b.right, s.right, 0.5) << "numbers end at one x";
        EXPECT_LT(b.left, s.left - 5);
        EXPECT_NEAR(c.left, lc.left, 0.5) << "texts start at one x";
        // The first column's text starts at least 15.5 in from the card's left edge.
        EXPECT_GE(first.left, cardLeft + 15.5);
        EXPECT_GT(b.left, lc.right) << "the price column follows the car column";
    } else {
        // Right to left mirrors each check: numbers align at their left edge, texts at their
        // right, and the price column lies left of the car column.
        EXPECT_NEAR(b.left, s.left, 0.5) << "numbers end at one x, on the left";
        EXPECT_GT(b.right, s.right + 5);
        EXPECT_NEAR(c.right, lc.right, 0.5) << "texts start at one x, on the right";
        EXPECT_LE(first.right, cardRight - 15.5) << "the first column keeps its padding from the edge";
        EXPECT_LT(b.right, lc.left) << "the price column lies left of the car column";
    }
    // Warnings are checked after all the spans, so a QML fault shows even when the layout checks
    // pass.
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

// Test names end in RightToLeft or LeftToRight, after the parameter.
INSTANTIATE_TEST_SUITE_P(Directions, TableCardAlignment, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "RightToLeft" : "LeftToRight"; });

// Columns keep their natural widths, so the table stays together at the card's start; a
// card narrower than its table shows the sideways bar.
TEST_F(SharedViewsTest, TableColumnsKeepTheirWidthsAndAWideTableShowsItsBar)
{
    TableData data;
    data.headers = {QStringLiteral("Car"), QStringLiteral("Asking"), QStringLiteral("Expected profit")};
    // Two money columns. With one short row, their natural widths stay far below the 1800 of the
    // card.
    data.rows = {{Value(QStringLiteral("Alto")), Value(50000.0), Value(4000.0)}};
    data.moneyColumns = {1, 2};
    TableCardModel model(buildTableCard(controller, data));
    const QmlWarningTrap trap;
    auto window = load(QByteArrayLiteral(R"(
import QtQuick
import Tarnwell
Window {
    width: 1920; height: 300
    property alias card: table.card
    property alias cardWidth: table.width
    TableCard { id: table; x: 20; y: 20; width: 1800 }
}
)"));
    ASSERT_TRUE(window);
    window->setProperty("card", QVariant::fromValue(static_cast<QObject *>(&model)));
    QTest::qWait(100);
    // Found by objectName inside the TableCard.
    auto *table = itemNamed(window->contentItem(), QStringLiteral("tableCardTable"));
    auto *bar = itemNamed(window->contentItem(), QStringLiteral("tableCardScrollBar"));
    ASSERT_TRUE(table && bar);
    // contentWidth is read as the table's natural width.
    const double natural = table->property("contentWidth").toDouble();
    EXPECT_LT(natural, 600.0) << "three short columns are not spread over the card";
    const QList<QQuickItem *> asking = itemsWithText(window->contentItem(), formatComputedValue(controller, Value(50000.0), true));
    const QList<QQuickItem *> profit = itemsWithText(window->contentItem(), formatComputedValue(controller, Value(4000.0), true));
    ASSERT_EQ(asking.size(), 1);
    ASSERT_EQ(profit.size(), 1);
    // Columns are not stretched to fill the card, so the gap between asking's right edge and
    // profit's left edge stays under 200.
    EXPECT_LT(textSpan(profit.first()).left - textSpan(asking.first()).right, 200.0)
        << "no gap of the card's width between the last two columns";
    // With room to spare, the bar must not be both visible and always on.
    EXPECT_FALSE(bar->isVisible() && bar->property("policy").toInt() == 2 /* AlwaysOn */);

    // Shrinking the card to half the table's natural width must turn sideways scrolling on.
    window->setProperty("cardWidth", natural / 2);
    QTest::qWait(100);
    EXPECT_TRUE(table->property("scrollsSideways").toBool());
    EXPECT_EQ(bar->property("policy").toInt(), 2 /* AlwaysOn */);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

// A row's summary that starts with a Latin word reads right to left in a right-to-left
// language, and its amounts never leave the currency at a line's end.
TEST_F(SharedViewsTest, RowSummaryTakesTheInterfaceDirectionAndKeepsAmountsWhole)
{
    const QmlWarningTrap trap;
    // The shared engine's translator; its language is saved so it can be restored after the loop.
    TranslatorBridge *tr = translatorOf(&engine());
    const QString before = tr->language();
    // The summary given to the tile has ordinary spaces between each currency and its number.
    const QString summary = QStringLiteral("PKR 435,000 \u00B7 Petrol \u00B7 \u0627\u0644\u0631\u0628\u062D: Rs -12,500");
    // The expected text has those spaces replaced by no-break spaces, so an amount never breaks
    // after its currency.
    const QString whole = QStringLiteral("PKR\u00A0435,000 \u00B7 Petrol \u00B7 \u0627\u0644\u0631\u0628\u062D: Rs\u00A0-12,500");
    // Each language gets its own window, created after the language switch has been processed.
    for (const char *language : {"en", "ar"}) {
        tr->setLanguage(QString::fromLatin1(language));
        processEvents(10);
        auto window = load(QByteArrayLiteral(R"(
import QtQuick
import Tarnwell
Window {
    width: 220; height: 200
    property alias summary: tile.summary
    RecordListTile { id: tile; width: 220; title: "Alto" }
}
)"));
        ASSERT_TRUE(window);
        window->setProperty("summary", summary);
        processEvents(5);
        auto *line = itemNamed(window->contentItem(), QStringLiteral("tileSummary"));
        ASSERT_NE(line, nullptr);
        // Right to left, each part between the dots is isolated in its own direction.
        const QString expected = QString::fromLatin1(language) == u"ar"
                                     ? QStringLiteral("\u200F\u2068") + whole.split(QStringLiteral(" \u00B7 ")).join(QStringLiteral("\u2069 \u00B7 \u2068")) + QStringLiteral("\u2069")
                                     : whole;
        EXPECT_EQ(line->property("text").toString(), expected) << language;
    }
    // Restored because the engine and its translator are shared with later tests.
    tr->setLanguage(before);
    processEvents(10);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

// A dropdown's menu is as wide as its longest option, however narrow the box.
TEST_F(SharedViewsTest, DropdownMenuShowsItsLongestOptionWhole)
{
    const QmlWarningTrap trap;
    // The box is 120 wide, narrower than its longest option.
    auto window = load(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    width: 600; height: 500
    property alias box: box
    OutlinedComboBox { id: box; x: 20; y: 20; width: 120; model: ["Walk-in", "PakWheels / AutoTrader", "Referral"] }
}
)"));
    ASSERT_TRUE(window);
    auto *box = window->property("box").value<QQuickItem *>();
    ASSERT_NE(box, nullptr);
    auto *popup = box->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    // The popup is opened by invoking its open method directly.
    QMetaObject::invokeMethod(popup, "open");
    processEvents(20);
    QList<QQuickItem *> longest = itemsWithText(window->contentItem(), QStringLiteral("PakWheels / AutoTrader"));
    ASSERT_FALSE(longest.isEmpty());
    QQuickItem *item = longest.first(); // the menu's item
    // The option's text has room within its item.
    const double needed = item->property("implicitContentWidth").toDouble() + item->property("leftPadding").toDouble()
                          + item->property("rightPadding").toDouble();
    EXPECT_GT(needed, 120.0);
    EXPECT_LE(needed, item->width() + 0.5);
    EXPECT_GT(popup->property("width").toDouble(), 120.0);
    QMetaObject::invokeMethod(popup, "close");
    processEvents(10);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

TEST_F(SharedViewsTest, DatePickerNamesMonthsAndWeekdaysInTheInterfaceLanguage)
{
    const QmlWarningTrap trap;
    TranslatorBridge *tr = translatorOf(&engine());
    const QString before = tr->language();
    struct Case {
        const char *language;
        QString monthTitle;
        QStringList weekdays; // from the locale's first day of the week
    };
    // German weeks start on Monday and English ones on Sunday, matching each locale's first day.
    const QStringList german = {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"),
                                QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("So")};
    const QStringList english = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                 QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    // Both cases expect March 2025, the month of the initial date.
    for (const Case &c : {Case{"de", QStringLiteral("März 2025"), german},
                          Case{"en", QStringLiteral("March 2025"), english}}) {
        tr->setLanguage(QString::fromLatin1(c.language));
        processEvents(10);
        // initialDate is 14 March 2025, since Date.UTC takes zero-based months and 2 is March.
        auto window = load(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    id: win
    width: 600; height: 600
    property alias picker: picker
    property string picked
    // Calendar dates arrive from C++ as the start of their day in UTC.
    DatePickerDialog {
        id: picker
        firstDate: new Date(Date.UTC(1950, 0, 1))
        lastDate: new Date(Date.UTC(2100, 0, 1))
        initialDate: new Date(Date.UTC(2025, 2, 14))
        hasChosenDate: true
        onPicked: (year, month, day) => win.picked = year + "-" + (month + 1) + "-" + day
    }
}
)"));
        ASSERT_TRUE(window);
        auto *picker = window->property("picker").value<QObject *>();
        ASSERT_NE(picker, nullptr);
        QMetaObject::invokeMethod(picker, "open");
        processEvents(20);
        QQuickItem *overlay = window->contentItem(); // the popups' overlay is one of its children
        auto *title = itemNamed(overlay, QStringLiteral("datePickerTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), c.monthTitle) << c.language;
        QStringList weekdays;
        // Collects weekday0 to weekday6 in heading order. A missing name shortens the list, so the
        // comparison fails.
        for (int i = 0; i < 7; ++i)
            if (auto *day = itemNamed(overlay, QStringLiteral("weekday%1").arg(i)))
                weekdays.append(day->property("text").toString());
        EXPECT_EQ(weekdays, c.weekdays) << c.language;
        // The keyboard: a day on, a week down, Enter picks it, whatever the time zone.
        QTest::keyClick(window.get(), Qt::Key_Right);
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Return);
        processEvents(10);
        EXPECT_EQ(window->property("picked").toString(), u"2025-3-22") << c.language;
        // Picking a day must also close the dialog.
        EXPECT_FALSE(picker->property("opened").toBool()) << "a picked day closes the picker";
    }
    tr->setLanguage(before);
    processEvents(10);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

// Every day of the shown month sits under its own weekday, for the language's first day of
// the week (Sunday in English, Monday in German, Saturday in Arabic, which also runs right
// to left), whatever weekday the month starts on.
TEST_F(SharedViewsTest, DatePickerPutsEachDayUnderItsWeekday)
{
    const QmlWarningTrap trap;
    TranslatorBridge *tr = translatorOf(&engine());
    const QString before = tr->language();
    // Guards the date that the Tuesday check at the end relies on.
    ASSERT_EQ(QDate(2026, 12, 1).dayOfWeek(), Qt::Tuesday);
    // Five months shown in turn in each language, all from one opened picker.
    const QDate months[] = {QDate(2026, 12, 1), QDate(2026, 2, 1), QDate(2025, 3, 1), QDate(2024, 9, 1),
                            QDate(2027, 8, 1)};
    for (const char *language : {"en", "de", "ar"}) {
        tr->setLanguage(QString::fromLatin1(language));
        processEvents(10);
        // The language's locale gives the first day of the week that the columns are checked
        // against.
        const QLocale locale(QString::fromLatin1(language));
        auto window = load(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    width: 600; height: 600
    property alias picker: picker
    DatePickerDialog {
        id: picker
        firstDate: new Date(Date.UTC(1950, 0, 1))
        lastDate: new Date(Date.UTC(2100, 0, 1))
        initialDate: new Date(Date.UTC(2026, 11, 1))
        hasChosenDate: true
    }
}
)"));
        ASSERT_TRUE(window);
        auto *picker = window->property("picker").value<QObject *>();
        ASSERT_NE(picker, nullptr);
        QMetaObject::invokeMethod(picker, "open");
        processEvents(20);
        QQuickItem *overlay = window->contentItem();
        for (const QDate &month : months) {
            SCOPED_TRACE(std::string(language) + " " + month.toString(Qt::ISODate).toStdString());
            // The picker's shown month is zero-based, so March is 2.
            picker->setProperty("shownYear", month.year());
            picker->setProperty("shownMonth", month.month() - 1);
            // Laid out when the window next renders.
            QTest::qWait(100);
            // The weekday heading's columns, by the centre of each name (the dialog's width
            // follows its title).
            QList<double> columns;
            // Every heading name must exist; its centre in window x marks its column.
            for (int i = 0; i < 7; ++i) {
                QQuickItem *name = itemNamed(overlay, QStringLiteral("weekday%1").arg(i));
                ASSERT_NE(name, nullptr);
                columns.append(name->mapToScene(QPointF(name->width() / 2, 0)).x());
            }
            QQuickItem *grid = itemNamed(overlay, QStringLiteral("datePickerGrid"));
            ASSERT_NE(grid, nullptr);
            int days = 0;
            // Items without an inMonth property are containers and are searched into; cells
            // belonging to neighbouring months are skipped.
            std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
                for (QQuickItem *cell : item->childItems()) {
                    if (!cell->property("inMonth").isValid()) {
                        visit(cell);
                        continue;
                    }
                    if (!cell->property("inMonth").toBool())
                        continue;
                    const QDate day = cell->property("day").toDateTime().date();
                    const double centre = cell->mapToScene(QPointF(cell->width() / 2, 0)).x();
                    // The nearest heading centre names the cell's column.
                    int column = 0;
                    for (int i = 1; i < 7; ++i)
                        if (std::abs(columns[i] - centre) < std::abs(columns[column] - centre))
                            column = i;
                    // The cell must sit within a quarter of a column's spacing of that centre;
                    // headings spanning 360 give 360 / 6 / 4 = 15.
                    EXPECT_NEAR(columns[column], centre, (columns[6] - columns[0]) / 6 / 4)
                        << day.toString(Qt::ISODate).toStdString();
                    // The column is counted from the locale's first day. A Tuesday (2) is (2 - 1 +
                    // 7) % 7 = column 1 in German, which starts on Monday (1), and column 2 in
                    // English, which starts on Sunday (7).
                    EXPECT_EQ(column, (day.dayOfWeek() - locale.firstDayOfWeek() + 7) % 7)
                        << day.toString(Qt::ISODate).toStdString();
                    ++days;
                }
            };
            visit(grid);
            // The count of in-month cells must equal the month's length.
            EXPECT_EQ(days, month.daysInMonth());
        }
        // 1 December 2026 under Tuesday's name.
        if (QString::fromLatin1(language) == u"en") {
            // The English week starts on Sunday, so Tuesday is column (2 - 7 + 7) % 7 = 2.
            const int tuesday = (Qt::Tuesday - locale.firstDayOfWeek() + 7) % 7;
            EXPECT_EQ(itemNamed(overlay, QStringLiteral("weekday%1").arg(tuesday))->property("text").toString(), u"Tue");
        }
        // Closed before the next language's window replaces this one.
        QMetaObject::invokeMethod(picker, "close");
        processEvents(10);
    }
    // Restored for the later tests that share the engine.
    tr->setLanguage(before);
    processEvents(10);
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}
} // namespace
