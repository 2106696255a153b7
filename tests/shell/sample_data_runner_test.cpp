/*
 * Tests the runner behind the sample-data button. Each add writes one set of sample records
 * through a loaded controller into a temporary data root. Presses are ignored while a run is
 * going, a failed write is reported, and a run goes on after the runner is destroyed. TearDown
 * destroys the runner, then waits up to ten seconds for the write queue to go idle, and only then
 * drops the controller and the data root.
 */
#include "dealership/dealership_definition.h"
#include "support/controller_access.h"
#include "engine/app_controller.h"
#include "store/document_write_queue.h"
#include "model/async.h"
#include "model/clock.h"
#include "shell/sample_data_runner.h"
#include "store/data_folder.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {
class SampleDataButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The data root is pointed at the temporary directory, so the dealership folder is created
        // inside it.
        dataRoot.emplace(root.path());
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), dealershipDefinition());
        AppControllerTestAccess::setLoaded(*controller, true);
        runner = std::make_unique<SampleDataRunner>(controller.get(), nullptr);
    }
    void TearDown() override
    {
        runner.reset();
        // Draining the queue before the controller and data root go away means no pending write
        // outlives the folder.
        controller->writeQueue().waitUntilIdle(std::chrono::seconds(10));
        controller.reset();
        dataRoot.reset();
    }
    qsizetype count(const QString &collection) const
    {
        const Table *t = controller->store().findTable(collection);
        // A collection with no table yet counts as zero.
        return t ? t->size() : 0;
    }

    Clock::Scope clock{Clock::fixedAt(QDateTime(QDate(2025, 3, 20), QTime(10, 0)))};
    QTemporaryDir root;
    std::optional<DataRootScope> dataRoot;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<SampleDataRunner> runner;
};

TEST_F(SampleDataButton, ADoubleClickAddsOneSetAndTheButtonWaitsForIt)
{
    QSignalSpy running(runner.get(), &SampleDataRunner::runningChanged);
    QSignalSpy changed(controller.get(), &AppController::changed);
    runner->add();
    EXPECT_TRUE(runner->running());
    runner->add(); // ignored while the first run writes
    ASSERT_TRUE(waitUntil([&] { return !runner->running(); }));
    // Two signals, on and off, show the second press started no run of its own.
    EXPECT_EQ(running.count(), 2);
    // One set is five cars and four leads.
    EXPECT_EQ(count(u"cars"_qs), 5);
    EXPECT_EQ(count(u"leads"_qs), 4);
    // An empty dirty list means every record reached disk.
    EXPECT_TRUE(controller->store().dirty.isEmpty());
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(QDir(root.path() + u"/tarnwell"_qs).entryList(QDir::Files).size() >= 7);

    runner->add(); // pressed again once done: a second set
    ASSERT_TRUE(waitUntil([&] { return !runner->running(); }));
    // A press after the run has finished adds a whole second set, doubling the cars to 10.
    EXPECT_EQ(count(u"cars"_qs), 10);
}

TEST_F(SampleDataButton, AFailedWriteIsReportedAndFreesTheButton)
{
    // Make the data folder a file: nothing can be written into it.
    QFile blocker(root.path() + u"/tarnwell"_qs);
    // A plain file where the dealership folder should be.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList reported;
    FailureReporterScope reporter([&](const QString &message) { reported.append(message); });

    runner->add();
    ASSERT_TRUE(waitUntil([&] { return !runner->running(); }));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_FALSE(reported.first().isEmpty());
    // Exactly one report is expected for the whole failed run.
    EXPECT_EQ(count(u"cars"_qs), 5); // in memory, marked to be written again
    EXPECT_FALSE(controller->store().dirty.isEmpty());
}

TEST_F(SampleDataButton, AButtonGoneWhileItRunsLeavesTheRunToFinish)
{
    runner->add();
    // The runner is destroyed right after starting. The writes still finish, leaving the set's two
    // deals stored.
    runner.reset();
    ASSERT_TRUE(waitUntil([&] { return controller->store().dirty.isEmpty(); }));
    EXPECT_EQ(count(u"deals"_qs), 2);
}
} // namespace
