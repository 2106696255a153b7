/*
 * Checks homeDestinations and HomeViewModel without QML. Destinations follow the definition, with
 * Reports only when the definition has reports. The wide and extended flags switch at widths 900
 * and 1200. An out-of-range index falls back to the dashboard, and a drawer selection asks the
 * drawer to close before the selection changes. The controllers here only receive a definition
 * through AppControllerTestAccess.
 */
#include "engine/app_controller.h"
#include "support/controller_access.h"
#include "shell/home_view_model.h"
#include "shell/ui_fixture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {
QStringList labelsOf(const std::vector<HomeDestination> &list)
{
    QStringList labels;
    for (const auto &d : list)
        labels << d.label;
    return labels;
}
} // namespace

TEST(HomeDestinations, FollowTheDefinitionWithAndWithoutReports)
{
    EXPECT_EQ(labelsOf(homeDestinations(shellTestDefinition(true))),
              (QStringList{u"Dashboard"_qs, u"Stock"_qs, u"Deals"_qs, u"Customers"_qs, u"Reports"_qs, u"Settings"_qs}));
    const auto withoutReports = homeDestinations(shellTestDefinition(false));
    EXPECT_EQ(labelsOf(withoutReports),
              (QStringList{u"Dashboard"_qs, u"Stock"_qs, u"Deals"_qs, u"Customers"_qs, u"Settings"_qs}));
    // Index 2 is Deals; a collection destination carries its collection key and icon.
    EXPECT_EQ(withoutReports[2].kind, HomeDestination::Kind::collection);
    EXPECT_EQ(withoutReports[2].collectionKey, u"deals"_qs);
    EXPECT_EQ(withoutReports[2].icon, u"handshake"_qs);
}

TEST(HomeViewModel, WidthBreakpoints)
{
    struct Case {
        double width;
        bool wide;
        bool extended;
    };
    // Both boundaries are inclusive: 900 is wide and 1200 extended, and one below each is not.
    const Case cases[] = {{899, false, false}, {900, true, false}, {1199, true, false}, {1200, true, true}};
    HomeViewModel vm;
    for (const auto &c : cases) {
        vm.setWidth(c.width);
        EXPECT_EQ(vm.wide(), c.wide) << c.width;
        EXPECT_EQ(vm.railExtended(), c.extended) << c.width;
    }
}

TEST(HomeViewModel, IndexPastTheEndShowsTheFirstDestination)
{
    AppDefinition definition = shellTestDefinition(false);
    AppController controller;
    AppControllerTestAccess::setDefinition(controller, &definition);
    HomeViewModel vm;
    vm.setController(&controller);
    ASSERT_EQ(vm.destinationList().size(), 5u);

    vm.goToDestination(1);
    EXPECT_EQ(vm.selectedDestination().value(u"collectionKey"_qs).toString(), u"cars"_qs);

    QSignalSpy changes(&vm, &HomeViewModel::selectedIndexChanged);
    // With five destinations, index 5 is past the end, so the dashboard at 0 is selected; moving
    // from 1 to 0 fires selectedIndexChanged once.
    vm.goToDestination(5);
    EXPECT_EQ(vm.selectedIndex(), 0);
    EXPECT_EQ(vm.selectedDestination().value(u"kind"_qs).toString(), u"dashboard"_qs);
    EXPECT_EQ(changes.count(), 1);
}

TEST(HomeViewModel, DrawerSelectionAsksTheDrawerToCloseFirst)
{
    AppDefinition definition = shellTestDefinition();
    AppController controller;
    AppControllerTestAccess::setDefinition(controller, &definition);
    HomeViewModel vm;
    vm.setController(&controller);
    QStringList order;
    // Lambda connections on one thread run directly, so order records the emission order inside
    // selectDestinationFromDrawer.
    QObject::connect(&vm, &HomeViewModel::closeDrawerRequested, [&] { order << u"close"_qs; });
    QObject::connect(&vm, &HomeViewModel::selectedIndexChanged, [&] { order << u"select"_qs; });
    vm.selectDestinationFromDrawer(3);
    EXPECT_EQ(order, (QStringList{u"close"_qs, u"select"_qs}));
    EXPECT_EQ(vm.selectedIndex(), 3);
}
