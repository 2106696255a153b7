/*
 * Tests SettingsViewModel, which edits a working copy of the settings and writes it only on save.
 * stored() reads the store's settings document and settingsFile() reads the same document on disk,
 * so saves are checked in both places. The cases cover key order and trimming, the decimals switch
 * read from several value types, following a restore, a failed save's message, and the sync card's
 * status line. The sync status is built from a sync-state file in the same temporary folder.
 */
#include "engine/app_controller.h"
#include "support/controller_access.h"
#include "model/json.h"
#include "shell/settings_view_model.h"
#include "shell/ui_fixture.h"
#include "store/document_write_queue.h"
#include "model/secure_store.h"
#include "support/test_util.h"
#include "engine/sync_control.h"
#include "sync/sync_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class SettingsViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initAppController(&controller, definition);
        // The settings file is written to the temporary directory as "settings.json.json".
        controller.dataFolder().cachedDirectory = dir.path();
        AppControllerTestAccess::setLoaded(controller, true);
    }
    void makeViewModel() { vm.setController(&controller); }
    QByteArray stored() const { return documentText(controller, RecordStore::settingsKey); }
    QByteArray settingsFile() const
    {
        QFile f(dir.path() + QStringLiteral("/settings.json.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // runTask drives the save to completion, so the checks that follow see its result.
    void save() { runTask(vm.saveBusinessDetails()); }

    AppDefinition definition = shellTestDefinition();
    QTemporaryDir dir;
    AppController controller;
    SettingsViewModel vm;
};

TEST_F(SettingsViewModelTest, ANewFolderSavesTheFiveTextSettingsTrimmedAndNoDecimals)
{
    makeViewModel();
    EXPECT_EQ(vm.currency(), QStringLiteral("Rs"));
    EXPECT_EQ(vm.business(), QString());
    EXPECT_FALSE(vm.twoDecimals());
    vm.setBusiness(QStringLiteral("  Zaman Motors "));
    vm.setFooter(QStringLiteral("   "));
    QSignalSpy messages(&vm, &SettingsViewModel::messageShown);
    save();
    // The business is trimmed and a footer of spaces is saved empty. Five keys are written in this
    // order, and none for decimals while the switch is off.
    const QByteArray expected = R"({"business":"Zaman Motors","address":"","phone":"","currency":"Rs","footer":""})";
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(settingsFile(), expected);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Saved."));
}

TEST_F(SettingsViewModelTest, OtherKeysKeepTheirPlaceAndTheSwitchWaitsForSave)
{
    struct Case {
        Value decimals;
        bool on;
    };
    // Only integer 2 or double 2.0 turn the switch on. Zero and the text "2" leave it off.
    for (const Case &c : {Case{qint64(2), true}, Case{2.0, true}, Case{qint64(0), false}, Case{QStringLiteral("2"), false}}) {
        controller.store().setSettings({{QStringLiteral("x"), qint64(1)}, {QStringLiteral("phone"), qint64(42)},
                                       {QStringLiteral("decimals"), c.decimals}});
        SettingsViewModel fresh;
        fresh.setController(&controller);
        EXPECT_EQ(fresh.twoDecimals(), c.on) << c.decimals.textForm().toStdString();
        // A phone stored as the number 42 is shown as the text "42".
        EXPECT_EQ(fresh.phone(), QStringLiteral("42"));
    }
    makeViewModel();
    vm.toggleTwoDecimals(true);
    // The toggle changes only the working copy, so the store still holds the last loop case's text
    // "2".
    EXPECT_EQ(stored(), R"({"x":1,"phone":42,"decimals":"2"})"); // not before Save
    save();
    // Existing keys keep their order. The phone is rewritten as text and decimals as the number 2,
    // and missing keys follow at the end.
    EXPECT_EQ(stored(), R"({"x":1,"phone":"42","decimals":2,"business":"","address":"","currency":"Rs","footer":""})");
}

TEST_F(SettingsViewModelTest, TheWorkingCopyFollowsARestoreAndKeepsWhatTheUserTyped)
{
    makeViewModel();
    vm.setPhone(QStringLiteral("0300"));
    // A restore (or a pulled settings document) replaces the store's settings.
    controller.store().setSettings({{QStringLiteral("business"), QStringLiteral("Restored")},
                                   {QStringLiteral("decimals"), qint64(2)}});
    // After notify the view model takes the store's values but keeps the phone the user typed.
    controller.notify();
    EXPECT_EQ(vm.business(), QStringLiteral("Restored"));
    EXPECT_TRUE(vm.twoDecimals());
    EXPECT_EQ(vm.phone(), QStringLiteral("0300"));
    save();
    EXPECT_EQ(stored(), R"({"business":"Restored","decimals":2,"address":"","phone":"0300","currency":"Rs","footer":""})");
}

TEST_F(SettingsViewModelTest, AFailedSaveShowsItsErrorAndNotSaved)
{
    makeViewModel();
    // A directory at the save's temporary file path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/settings.json.json.tmp/x")));
    QSignalSpy messages(&vm, &SettingsViewModel::messageShown);
    // This save is not awaited, so its message is polled for.
    vm.save();
    ASSERT_TRUE(waitUntil([&] { return messages.count() > 0; }));
    EXPECT_NE(messages[0][0].toString(), QStringLiteral("Saved."));
    EXPECT_TRUE(messages[0][0].toString().contains(QStringLiteral("settings.json"))) << messages[0][0].toString().toStdString();
}

TEST_F(SettingsViewModelTest, SyncCardStatusLine)
{
    MemorySecureStore secure;
    secure.entries.insert(SyncService::encryptionKeyEntry, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    secure.entries.insert(SyncService::hmacKeyEntry, QString::fromLatin1(QByteArray(32, 'm').toBase64()));
    // Each call writes a state file, installs a fresh SyncService on it and loads that state, so
    // no case sees the one before.
    const auto serviceWith = [&](const QByteArray &state) {
        QFile f(dir.path() + QStringLiteral("/sync-state.json.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(state);
        f.close();
        SyncServiceParts parts;
        parts.dataFolder = &controller.dataFolder();
        parts.secureStore = &secure;
        controller.installSyncService(std::make_unique<SyncService>(parts));
        runTask(controller.syncService().loadSyncState());
    };
    // Milliseconds since the epoch for a local time on a fixed day. The status shows it as hours
    // and minutes.
    const auto at = [](int h, int m) {
        return QByteArray::number(QDateTime(QDate(2026, 3, 4), QTime(h, m)).toMSecsSinceEpoch());
    };
    struct Case {
        QByteArray state;
        QString status;
    };
    const Case cases[] = {
        {R"({"on":true})", QStringLiteral("Sync is on.")},
        {R"({"on":true,"last":)" + at(9, 5) + "}", QStringLiteral("Sync is on. Last synced 09:05.")},
        {R"({"on":true,"last":)" + at(23, 59) + "}", QStringLiteral("Sync is on. Last synced 23:59.")},
        {R"({"on":true,"last":5,"error":"No connection. Sync will try again later."})",
         QStringLiteral("No connection. Sync will try again later.")},
    };
    makeViewModel();
    for (const Case &c : cases) {
        serviceWith(c.state);
        EXPECT_TRUE(vm.syncOn());
        EXPECT_EQ(vm.syncStatus(), c.status) << c.state.constData();
    }
    // While syncing, the status reads "Syncing…" whatever the state holds.
    AppControllerTestAccess::setSyncing(controller, true);
    EXPECT_EQ(vm.syncStatus(), QStringLiteral("Syncing…"));
    AppControllerTestAccess::setSyncing(controller, false);
    // A state with only an error reads as sync off, with the message in syncError.
    serviceWith(R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})");
    EXPECT_FALSE(vm.syncOn());
    EXPECT_TRUE(vm.syncError().startsWith(QStringLiteral("The sync password was changed")));
}
} // namespace
