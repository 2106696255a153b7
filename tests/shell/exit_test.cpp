#include "dealership/dealership_definition.h"
#include "support/controller_access.h"
#include "model/async.h"
#include "engine/app_controller.h"
#include "shell/app_main.h"
#include "store/data_folder.h"
#include "store/document_write_queue.h"
#include "engine/record_operations.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// A loaded controller over the real definition, its data folder in a fresh root.
class ExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        dataRoot.emplace(root.path());
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), dealershipDefinition());
        AppControllerTestAccess::setLoaded(*controller, true);
    }
    void TearDown() override
    {
        // Nothing may still be writing into the folder about to go.
        controller->writeQueue().waitUntilIdle(10s);
        controller.reset();
        dataRoot.reset();
    }
    std::optional<DataRootScope> dataRoot;

    void putRecords(const char *collection, int count, qsizetype nameLength)
    {
        const CollectionDefinition &c = collectionDefinitionOf(controller->definition(), QString::fromUtf8(collection));
        for (int i = 0; i < count; ++i) {
            const Values values{{QStringLiteral("name"), QString::number(i) + QString(nameLength, QLatin1Char('n'))},
                                {QStringLiteral("phone"), QStringLiteral("03001234567")}};
            controller->store().putRecord(newRecord(*controller, c, values));
        }
    }
    QString path(const QString &key) const
    {
        return root.path() + QStringLiteral("/tarnwell/") + documentStoreName(key) + QStringLiteral(".json");
    }
    // The document of the key on disk is the one the store holds now.
    void expectOnDisk(const QString &key) const
    {
        QFile file(path(key));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << key.toStdString();
        EXPECT_EQ(file.readAll(), documentText(*controller, key)) << key.toStdString();
    }

    QTemporaryDir root;
    std::unique_ptr<AppController> controller;
};

TEST_F(ExitTest, WritesUnderWayAndQueuedReachTheDisk)
{
    // A large document first, so the later ones wait their turn behind it; a second
    // persist run queues behind the first.
    putRecords("customers", 2000, 2000);
    putRecords("leads", 3, 10);
    controller->store().dirty.add(RecordStore::settingsKey);
    detach(persist(controller.get()), QStringLiteral("Saving"));
    putRecords("leads", 1, 10);
    controller->store().dirty.add(RecordStore::countersKey);
    detach(persist(controller.get()), QStringLiteral("Saving"));
    // Each write waits for the event loop before its rename: nothing is in place yet.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("customers"))));

    EXPECT_TRUE(finishAppMain(controller.get()));
    for (const char *key : {"customers", "leads", "_settings", "_counters"})
        expectOnDisk(QString::fromUtf8(key));
}

TEST_F(ExitTest, GivesUpAfterTheLimitAndFinishesWhenCalledAgain)
{
    putRecords("customers", 2, 10);
    detach(persist(controller.get()), QStringLiteral("Saving"));
    EXPECT_FALSE(finishAppMain(controller.get(), 0ms));
    EXPECT_TRUE(finishAppMain(controller.get()));
    expectOnDisk(QStringLiteral("customers"));
}

TEST_F(ExitTest, WritesMarksLeftByAFailedSaveOnlyOnceLoaded)
{
    putRecords("leads", 2, 10);
    AppControllerTestAccess::setLoaded(*controller, false); // the store is not the user's data yet
    EXPECT_TRUE(finishAppMain(controller.get()));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("leads"))));

    AppControllerTestAccess::setLoaded(*controller, true);
    EXPECT_TRUE(finishAppMain(controller.get()));
    expectOnDisk(QStringLiteral("leads"));
    EXPECT_TRUE(controller->store().dirty.isEmpty());
}
} // namespace
