#pragma once

#include "model/definitions.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A small app definition: customers; cars with their deals and costs as children; deals
// numbered, referring to a customer, with payments as their children; reminders naming a
// deal without being its children.
const AppDefinition &storeTestDefinition();

// Every test gets a fresh data root; the data folder is <root>/storetest.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString folderPath() const { return root.path() + QStringLiteral("/storetest"); }
    QString filePath(const QString &fileName) const { return folderPath() + QLatin1Char('/') + fileName; }
    void writeFile(const QString &fileName, const QByteArray &bytes) const;
    QByteArray readFile(const QString &fileName) const;
    bool fileExists(const QString &fileName) const;
    // A folder with something in it, standing where the write's temporary file goes,
    // makes it fail, even as root.
    void blockWrites(const QString &fileName) const;
    void unblockWrites(const QString &fileName) const;

    QTemporaryDir root;
    std::optional<DataRootScope> dataRoot;
    std::unique_ptr<AppController> controller;
};
