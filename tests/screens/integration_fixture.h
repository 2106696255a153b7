#pragma once

#include "support/qml_warning_trap.h"

#include <memory>

// The whole application as the user sees it: the real AppRoot over the dealership
// definition, with its store loaded from a temporary data folder, offscreen. Every test
// gets a fresh, empty folder; any QML warning fails the test.

#include "engine/app_controller.h"
#include "screens/screen_services.h"

#include <QQuickView>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class QQuickItem;
class TranslatorBridge;

class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<QmlWarningTrap> warningTrap;

    static AppController &controller();
    // The translator bridge of the engine the root is shown on.
    static TranslatorBridge *translator();

    // Shows the home screen and selects the list of the given collection.
    void openList(const QString &collectionKey);
    // The item with that objectName below the root, in popups too; fails the test when missing.
    QQuickItem *item(const QString &name) const;
    QQuickItem *findItem(const QString &name) const;
    // Waits until no page of the record stack is moving.
    void settlePages();
    // Presses and releases the left button on the item's centre.
    void click(QQuickItem *target);
    void doubleClick(QQuickItem *target);
    // Gives the field the focus, selects all its text and types the new text.
    void typeInto(QQuickItem *field, const QString &text);
    // Types Latin-1 text into the item that has the focus.
    void typeText(const QString &text);
    int pageDepth() const;
    // The records of a collection in the store, in table order.
    QList<Record> records(const QString &collectionKey) const;
    // The texts of every stored document in the data folder, joined.
    QString storedText() const;

    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QTemporaryDir> dataRoot;
    std::unique_ptr<DataRootScope> dataRootScope;
    std::optional<ScreenServicesScope> screenServicesScope;
};
