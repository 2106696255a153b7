/*
 * Shared fixture for sync tests: each test owns a TestSyncServer, and SyncDevice instances made by
 * device() talk to it. Helpers wrap the asynchronous sync steps in runTask so tests read as plain
 * calls: set up or join an account, run one sync and get its error text, save a record, and read
 * back documents, the state file or a car's make. SyncPairTest adds two devices that pair() brings
 * into step on one record.
 */
#pragma once

#include "engine/record_operations.h"
#include "support/test_util.h"
#include "sync/sync_crypto.h"
#include "sync/sync_error.h"
#include "sync/sync_store_adapter.h"
#include "sync_server/sync_device.h"
#include "sync_server/test_sync_server.h"

#include <QFile>

#include <map>
#include <string>

#include <gtest/gtest.h>

inline const QString password = QStringLiteral("correct horse");

class SyncDevicesTest : public ::testing::Test {
protected:
    // Every device talks to this test's own server.
    std::unique_ptr<SyncDevice> device() { return std::make_unique<SyncDevice>(server.baseAddress()); }

    void turnOn(SyncDevice &d, const QString &pw = password, bool reset = false, const QString &account = {})
    {
        runTask(d.sync().setUpSync(pw, reset, account));
    }
    // The second device joins the first one's account.
    void join(SyncDevice &first, SyncDevice &other, const QString &pw = password)
    {
        // Passing the first device's account key makes the second set up sync on that account.
        turnOn(other, pw, false, first.sync().accountKey());
    }
    // One run; the SyncError's message, or empty.
    QString run(SyncDevice &d)
    {
        SyncStoreAdapter adapter = d.controller->syncStoreAdapter();
        try {
            runTask(d.sync().runSync(adapter));
        } catch (const SyncError &e) {
            return e.message();
        }
        return {};
    }
    void put(SyncDevice &d, const QString &collection, const QString &id, Values values)
    {
        d.store().putRecord(Record(collection, id, std::move(values)));
        runTask(persist(d.controller.get()));
    }
    static Values car(const QString &make, double price = 1000)
    {
        return {{QStringLiteral("make"), make}, {QStringLiteral("price"), price}};
    }
    // Every document's key and text, by key (tables keep each device's insertion order).
    std::map<std::string, std::string> documents(SyncDevice &d)
    {
        // An empty shadow makes the export list every document, and the std::map orders them by
        // key, so two devices compare equal whatever order their tables hold.
        const SyncSnapshot s = runTask(d.controller->syncStoreAdapter().exportSyncSnapshot({}));
        std::map<std::string, std::string> out;
        for (qsizetype i = 0; i < s.keys.size(); ++i)
            out[s.keys[i].toStdString()] = s.texts[i].toStdString();
        return out;
    }
    QByteArray stateFile(SyncDevice &d)
    {
        QFile f(d.dir.path() + QStringLiteral("/sync-state.json.json"));
        // Empty when the file is missing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString make(SyncDevice &d, const QString &id)
    {
        const Table *t = d.store().findTable(QStringLiteral("cars"));
        const Record *r = t ? t->find(id) : nullptr;
        return r ? r->value(u"make").textForm() : QStringLiteral("<none>");
    }

    TestSyncServer server;
};

// Two devices a and b in step, both holding cars/x "one" once pair() has run.
class SyncPairTest : public SyncDevicesTest {
protected:
    void pair()
    {
        put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("one")));
        turnOn(*a);
        ASSERT_EQ(run(*a), QString());
        join(*a, *b);
        ASSERT_EQ(run(*b), QString());
        ASSERT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("one"));
    }
    std::unique_ptr<SyncDevice> a = device(), b = device();
};
