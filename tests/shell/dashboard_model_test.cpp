/*
 * Tests DashboardModel against a controller set up with the dealership definition. It checks
 * whether the welcome block shows, the tile values and list cards after each save and notify, how
 * many rows a list card shows, and the tile column layout for a given width. The fixture pins the
 * clock to a fixed instant so date-based figures repeat. put stores records with fresh ids
 * straight into the controller's store, and the model sees them only after notify.
 */
#include "dealership/dealership_definition.h"
#include "dealership/dealership_keys.h"
#include "engine/app_controller.h"
#include "model/accessors.h"
#include "model/clock.h"
#include "shell/dashboard_model.h"
#include "ui/row_list_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
class DashboardModelTest : public ::testing::Test {
protected:
    void SetUp() override { initAppController(&controller, dealershipDefinition()); }
    Record put(const QString &collection, Values values)
    {
        Record r(collection, newRecordId(controller.store()), std::move(values));
        controller.store().putRecord(r);
        return r;
    }
    QStringList tileValues(const DashboardModel &vm)
    {
        QStringList out;
        for (const DashboardTile &t : vm.tileList())
            out.append(t.value);
        return out;
    }

    // Members are built in declaration order, so the fixed clock is in place before controller is
    // constructed and outlives it.
    Clock::Scope clock{Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0)))};
    AppController controller;
};

TEST_F(DashboardModelTest, WelcomeOnlyWhileEveryCollectionIsEmpty)
{
    DashboardModel vm;
    vm.setController(&controller);
    EXPECT_TRUE(vm.showWelcome());
    EXPECT_EQ(vm.welcomeTitle(), u"Welcome to Tarnwell"_s);
    EXPECT_TRUE(vm.welcomeMessage().startsWith(u"Stock with chassis"_s));
    // The tiles and lists are there below it, from the empty store.
    EXPECT_EQ(tileValues(vm), (QStringList{u"0"_s, u"Rs 0"_s, u"0"_s, u"Rs 0"_s, u"Rs 0"_s}));
    ASSERT_EQ(vm.listCards().size(), 3);
    EXPECT_EQ(vm.listCards()[0].emptyText, u"No follow-ups due today."_s);
    EXPECT_EQ(vm.listModel()->value(2, "title").toString(), u"Balances to collect"_s);
    EXPECT_EQ(vm.tileModel()->value(2, "colour").toString(), u"#4CAF50"_s);
    // A tile without a colour yields an empty string.
    EXPECT_EQ(vm.tileModel()->value(0, "colour").toString(), u""_s);

    put(CollectionKey::leads, {{LeadField::name, u"Bilal"_s}});
    controller.notify();
    EXPECT_FALSE(vm.showWelcome());

    // A definition with no collections and no tiles still counts as all empty. setController can
    // be called again to switch the model to another controller.
    AppDefinition bare;
    bare.id = u"bare"_s;
    AppController none;
    initAppController(&none, bare);
    vm.setController(&none);
    EXPECT_TRUE(vm.showWelcome()) << "no collections count as empty";
    EXPECT_EQ(vm.tileCount(), 0);
    EXPECT_TRUE(vm.listCards().isEmpty());
}

TEST_F(DashboardModelTest, FiguresFollowEverySave)
{
    DashboardModel vm;
    vm.setController(&controller);
    const Record car = put(CollectionKey::cars, {{CarField::cost, 1000.0}, {CarField::bought, u"2024-01-01"_s}});
    const Record deal = put(CollectionKey::deals, {{DealField::car, car.id}, {DealField::date, u"2025-03-01"_s},
                                                   {DealField::price, 1500.4}, {DealField::status, DealStatus::booked}});
    controller.notify();
    // Worked: a price of 1500.4 minus a cost of 1000 gives 500.4, shown as Rs 500, and the unpaid
    // 1500.4 shows as Rs 1,500 while no decimals are set. After a 1500 payment with decimals set
    // to 2, the remaining 0.4 shows as Rs 0.40.
    EXPECT_EQ(tileValues(vm), (QStringList{u"0"_s, u"Rs 0"_s, u"1"_s, u"Rs 500"_s, u"Rs 1,500"_s}));
    put(CollectionKey::payments, {{PaymentField::deal, deal.id}, {PaymentField::amount, 1500.0}});
    controller.store().setSettings({{u"decimals"_s, 2}});
    controller.notify();
    EXPECT_EQ(vm.tileList()[4].value, u"Rs 0.40"_s);
    EXPECT_TRUE(vm.listCards()[2].shown.isEmpty()) << "0.40 is not collected";
}

TEST_F(DashboardModelTest, ListsShowEightAndCountTheRest)
{
    // With 8 leads, the card shows all eight, more is 0 and the label is empty. With 9, it shows
    // eight, more is 1 and the label reads and 1 more. reset clears the leads put in the earlier
    // pass.
    for (int n : {8, 9}) {
        controller.store().reset();
        for (int i = 0; i < n; ++i)
            put(CollectionKey::leads, {{LeadField::name, u"Lead "_s + QString::number(i)},
                                       {LeadField::followUp, u"2025-03-01"_s}});
        DashboardModel vm;
        vm.setController(&controller);
        const DashboardListCard &card = vm.listCards()[0];
        EXPECT_EQ(card.shown.size(), 8) << n;
        EXPECT_EQ(card.more, n - 8);
        EXPECT_EQ(vm.listModel()->value(0, "more").toString(), n == 9 ? u"and 1 more"_s : QString());
        // The rows role carries a RowListModel wrapped as a QObject; its first row is the first
        // lead put.
        auto *rows = qobject_cast<RowListModel *>(vm.listModel()->value(0, "rows").value<QObject *>());
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->rowCount(), 8);
        EXPECT_EQ(rows->value(0, "title").toString(), u"Lead 0"_s);
        EXPECT_EQ(rows->value(0, "collection").toString(), u"leads"_s);
    }
}

TEST(DashboardTileLayout, ColumnsByWidthAndTileCount)
{
    const struct {
        int tiles;
        double width;
        int columns;
    } cases[] = {{5, 700, 2}, {5, 701, 3}, {4, 701, 4}, {8, 701, 4}, {8, 700, 2}, {4, 300, 2}, {6, 1200, 3}};
    for (const auto &c : cases) {
        const DashboardTileLayout layout = layoutDashboardTiles(c.tiles, c.width);
        EXPECT_EQ(layout.columns, c.columns) << c.tiles << " tiles at " << c.width;
        EXPECT_DOUBLE_EQ(layout.tileWidth, (c.width - 8 * (c.columns - 1)) / c.columns);
    }
}
} // namespace
