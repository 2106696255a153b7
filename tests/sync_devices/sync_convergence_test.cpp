// Three devices under random transport faults, edits, deletions, settings and counter
// changes, edits during runs and a device killed mid-run: once the faults stop they settle
// on one set of documents, the server's, and none of them lost an edit it had not itself
// replaced. More seeds by hand: TARNWELL_CONVERGENCE_SEEDS=200 (and
// TARNWELL_CONVERGENCE_FIRST_SEED) with --gtest_filter='SyncConvergence*'.

#include "sync_devices/sync_devices_fixture.h"
#include "support/controller_access.h"

#include "store/load_store.h"
#include "engine/sync_control.h"
#include "sync/sync_payload.h"

#include <QDir>
#include <QDirIterator>
#include <QMutex>

#include <random>
#include <set>

namespace {
// Random steps per seed; the kill step falls at 75 + pick(150), so between step 75 and step 224.
constexpr int stepsPerSeed = 300;
// Records "shared-0" to "shared-3", which any device may edit or delete.
constexpr int sharedRecords = 4;

// Returns the environment variable as a number, or the fallback when it is unset or not a number.
int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : fallback;
}

// What the server does to the requests, set by the test, read on the server's thread.
struct Faults {
    // Every read or write of the fields below takes this lock, since the intercept runs on the
    // server's thread while the test changes them.
    QMutex lock;
    // Seeded from the test's seed, so the same seed draws the same faults.
    std::mt19937 random;
    // Chance out of 100 that a request gets a fault; 0 turns random faults off.
    int percent = 0;
    std::string holdNext; // this device's next request is held
    std::string dead;     // every request of this device is dropped unserved
};

// Copies every file, hidden ones included, through all subfolders, creating folders as needed; an
// existing target is removed first because QFile::copy does not overwrite.
void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(path, target);
    }
}

class SyncConvergenceTest : public SyncDevicesTest {
protected:
    // One device and a record of what it did, compared against the settled documents at the end.
    struct Node {
        std::unique_ptr<SyncDevice> device;
        std::string id;
        int index = 0;
        // Records only this device edits: the last marker, none once deleted.
        std::map<QString, std::optional<QString>> own;
        // The last thing this device did to each shared record.
        std::map<QString, std::optional<QString>> shared;
        // The last "business" value this device set.
        std::optional<QString> settings;
        // The highest value this device set for each counter.
        std::map<QString, qint64> counters;
        // Next number for a new record id of the form "d<index>-<created>".
        int created = 0;
        QString lastEdited;
        // Only reported in failure messages.
        bool restarted = false;
    };

    void SetUp() override
    {
        m_delays = syncDelays();
        // With both delays at an hour no timer starts a run during a seed, so every run comes from
        // a step.
        syncDelays().debounce = std::chrono::hours(1); // the test starts every run itself
        syncDelays().periodic = std::chrono::hours(1);
    }
    void TearDown() override { syncDelays() = m_delays; }

    std::shared_ptr<Faults> installFaults()
    {
        auto faults = std::make_shared<Faults>();
        // Checks in order: a dead device's requests are all dropped, then the one-shot hold is
        // used up, then a random fault. Requests without a string "device_id" get an empty id,
        // which never matches because both fields are checked for being non-empty first.
        server.intercept = [faults](const QString &, const OrderedJson &request, int) -> std::optional<CannedReply> {
            QMutexLocker lock(&faults->lock);
            const auto id = request.find("device_id");
            const std::string device = id != request.end() && id->is_string() ? id->get<std::string>() : std::string();
            if (!faults->dead.empty() && device == faults->dead)
                return CannedReply{200, {}, true};
            if (!faults->holdNext.empty() && device == faults->holdNext) {
                faults->holdNext.clear();
                return CannedReply{200, {}, false, true};
            }
            // With percent 20, values 20 to 99 of the 100 pass unchanged; with percent 0 every
            // request passes.
            if (int(faults->random() % 100) >= faults->percent)
                return std::nullopt;
            // Each of the six faults is chosen with equal chance; the default takes remainder 5.
            switch (faults->random() % 6) {
            case 0: return CannedReply{200, {}, true}; // dropped before it is served
            case 1: return CannedReply::storeThenDrop();
            case 2: return CannedReply{500, {}};
            case 3: return CannedReply::refusal(400, "Try again later.");
            case 4: return CannedReply::resent(); // a stored push then reads as refused
            // A 200 reply whose body is a web page rather than JSON.
            default: return CannedReply{200, "<html>Log in to the hotel Wi-Fi</html>"};
            }
        };
        return faults;
    }

    static void setFault(Faults &f, int percent)
    {
        QMutexLocker lock(&f.lock);
        f.percent = percent;
    }

    void newDevice(Node &n)
    {
        n.device = device();
        // One clock for all, a tick per reading, as devices whose clocks agree.
        n.device->sharedClock = &m_clock;
        n.device->sync().transport().limit = std::chrono::seconds(5);
    }

    // For example seed 3, step 12 gives "m3-12".
    QString marker(int seed, int step) { return QStringLiteral("m%1-%2").arg(seed).arg(step); }

    void editOwn(Node &n, std::mt19937 &rng, const QString &mark)
    {
        // A new record, the one edited last (a user goes back to it), or any of them.
        QString id;
        // Way 0 makes a new record, as does an empty map; way 1 goes back to the last edited
        // record; way 2, or way 1 with none edited yet, picks any id in own. Ids in own include
        // deleted ones, so an edit can bring a deleted record back, and own then records it as
        // live again.
        const unsigned way = rng() % 3;
        if (n.own.empty() || way == 0)
            id = QStringLiteral("d%1-%2").arg(n.index).arg(n.created++);
        else if (way == 1 && !n.lastEdited.isEmpty())
            id = n.lastEdited;
        else
            id = std::next(n.own.begin(), qsizetype(rng() % n.own.size()))->first;
        put(*n.device, QStringLiteral("cars"), id, car(mark));
        n.own[id] = mark;
        n.lastEdited = id;
    }

    void removeCar(Node &n, const QString &id)
    {
        // Persisting after the removal is what writes the deletion to disk.
        n.device->store().removeRecord(Record(QStringLiteral("cars"), id));
        runTask(persist(n.device->controller.get()));
    }

    // A run that the test interrupts: the device's first request is held until `during` has run.
    void runWithHeldRequest(Node &n, Faults &faults, const std::function<void()> &during)
    {
        {
            QMutexLocker lock(&faults.lock);
            // Set before the run starts, so the run's first request is the one held.
            faults.holdNext = n.id;
        }
        SyncStoreAdapter adapter = n.device->controller->syncStoreAdapter();
        // The task is created but not awaited until `during` has run.
        QCoro::Task<int> running = n.device->sync().runSync(adapter);
        // Waits until the server actually holds the request, so `during` happens mid-run.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() > 0; }));
        // Each caller's `during` releases or drops the held request before the run is awaited.
        during();
        try {
            runTask(std::move(running));
        } catch (const SyncError &) {
        }
    }

    // The device's process ends while a request is on its way: what is on disk then is what
    // the next start finds.
    void killAndRestart(Node &n, Faults &faults, bool serverServesIt)
    {
        // Takes the folder while the request is held, which is what a process killed at that
        // moment leaves on disk.
        QTemporaryDir saved;
        runWithHeldRequest(n, faults, [&] {
            copyFolder(n.device->dir.path(), saved.path());
            {
                QMutexLocker lock(&faults.lock);
                // From here every request of the old device is dropped, so it can change nothing
                // more on the server.
                faults.dead = n.id;
            }
            // Either the server stores the request the device never heard back about, or it never
            // receives it.
            if (serverServesIt)
                server.releaseHeld();
            else
                server.dropHeld();
        });
        // The secure entries are taken before the old device is destroyed and given to the new
        // one, since they are not in the copied folder.
        const QHash<QString, QString> secrets = n.device->secure.entries;
        n.device.reset();
        newDevice(n);
        copyFolder(saved.path(), n.device->dir.path());
        n.device->secure.entries = secrets;
        n.restarted = true;
        // Marked not loaded so loadStore reads the copied files as a fresh start would.
        AppControllerTestAccess::setLoaded(*n.device->controller, false);
        runTask(loadStore(n.device->controller.get()));
        QMutexLocker lock(&faults.lock);
        // Only now are requests with this id served again.
        faults.dead.clear();
    }

    // Key -> text of the live documents the server holds, opened with the account's key.
    std::map<std::string, std::string> serverDocuments(SyncDevice &d)
    {
        const QByteArray key = QByteArray::fromBase64(d.secure.entries.value(SyncService::encryptionKeyEntry).toLatin1());
        std::map<std::string, std::string> out;
        for (const auto &[k, item] : server.items(d.sync().accountKey())) {
            const std::optional<QByteArray> plain = decryptSyncBlob(key, QByteArray::fromStdString(item.blob));
            EXPECT_TRUE(plain.has_value());
            // A blob that does not decrypt or read is reported and skipped.
            if (!plain)
                continue;
            const std::optional<PulledPayload> payload = readSyncPayload(*plain);
            EXPECT_TRUE(payload.has_value());
            // Deleted items and payloads without text are left out, so the result compares
            // directly with documents().
            if (payload && payload->text && !item.del)
                out[payload->key.toStdString()] = payload->text->toStdString();
        }
        return out;
    }

    // A run would push nothing: every document is as the shadow records it.
    static bool nothingToPush(SyncDevice &d)
    {
        // Without a shadow in the state the empty one is used, so every document would count as
        // changed.
        const SyncShadow shadow = d.sync().state().shadow.value_or(SyncShadow());
        return runTask(d.controller->syncStoreAdapter().exportSyncSnapshot(shadow)).changed.isEmpty();
    }

    // The highest sequence number of any stored item of the account, 0 when none; an unchanged
    // value means a round stored nothing.
    qint64 accountSequence(SyncDevice &d)
    {
        qint64 seq = 0;
        for (const auto &[k, item] : server.items(d.sync().accountKey()))
            seq = std::max(seq, item.seq);
        return seq;
    }

    void runSeed(int seed);

    std::vector<Node> m_nodes;
    qint64 m_clock = 1'000'000'000'000;
    SyncDelays m_delays;
};

void SyncConvergenceTest::runSeed(int seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    std::shared_ptr<Faults> faults = installFaults();
    // A second random stream for faults, so choosing steps and choosing faults do not share draws.
    faults->random.seed(seed * 7 + 1);
    m_nodes.clear();
    m_nodes.resize(3);
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        n.index = int(i);
        newDevice(n);
        const OrderedJson identity = runTask(n.device->sync().readSyncIdentity());
        // The id the intercept matches against a request's "device_id" for holding and killing.
        n.id = identity["device_id"].get<std::string>();
        for (int i = 0; i < 3; ++i)
            editOwn(n, rng, marker(seed, -1 - i) + QStringLiteral("d%1").arg(n.index));
    }
    // The account is created and joined before faults are turned on, so setup never fails.
    turnOn(*m_nodes[0].device);
    join(*m_nodes[0].device, *m_nodes[1].device);
    join(*m_nodes[0].device, *m_nodes[2].device);
    // Fault chance between 10 and 30 percent.
    const int percent = 10 + pick(21);
    setFault(*faults, percent);
    const int killAt = stepsPerSeed / 4 + pick(stepsPerSeed / 2);

    for (int step = 0; step < stepsPerSeed; ++step) {
        Node &n = m_nodes[size_t(pick(3))];
        const QString mark = marker(seed, step);
        // The kill step does only the kill.
        if (step == killAt) {
            killAndRestart(n, *faults, pick(2) == 0);
            continue;
        }
        // Of 100: 0–27 edit an own record, 28–37 edit a shared one, 38–44 delete an own one, 45–47
        // delete a shared one, 48–52 settings, 53–57 a counter, 58–62 edit during a held run,
        // 63–99 a plain run.
        const int what = pick(100);
        if (what < 28) {
            editOwn(n, rng, mark);
        } else if (what < 38) {
            const QString id = QStringLiteral("shared-%1").arg(pick(sharedRecords));
            put(*n.device, QStringLiteral("cars"), id, car(mark));
            n.shared[id] = mark;
        } else if (what < 45) {
            // Only own records not yet deleted can be deleted.
            std::vector<QString> live;
            for (const auto &[id, last] : n.own)
                if (last)
                    live.push_back(id);
            if (!live.empty()) {
                const QString id = live[size_t(pick(int(live.size())))];
                removeCar(n, id);
                n.own[id] = std::nullopt;
            }
        } else if (what < 48) {
            const QString id = QStringLiteral("shared-%1").arg(pick(sharedRecords));
            removeCar(n, id);
            n.shared[id] = std::nullopt;
        } else if (what < 53) {
            n.device->store().setSettings({{QStringLiteral("business"), mark}});
            n.device->store().dirty.add(RecordStore::settingsKey);
            runTask(persist(n.device->controller.get()));
            n.settings = mark;
        } else if (what < 58) {
            const QString counter = pick(2) ? QStringLiteral("deals") : QStringLiteral("payments");
            // Raises the counter by 1 to 5; a counter at 7 with pick 2 becomes 10.
            const qint64 value = n.device->store().counter(counter) + 1 + pick(5);
            n.device->store().setCounter(counter, value);
            n.device->store().dirty.add(RecordStore::countersKey);
            runTask(persist(n.device->controller.get()));
            // The maximum is kept because a sync may already have raised this device's counter
            // above an older value it set.
            n.counters[counter] = std::max(n.counters[counter], value);
        } else if (what < 63) {
            runWithHeldRequest(n, *faults, [&] {
                editOwn(n, rng, mark);
                server.releaseHeld();
            });
        } else {
            // Errors from runs under faults are expected and ignored.
            run(*n.device);
        }
    }

    // Without faults until a round sends no push and changes nothing.
    setFault(*faults, 0);
    bool settled = false;
    // A round has settled when it stored no new sequence, sent no push, changed no device's
    // documents and left nothing to push; at most 40 rounds.
    for (int round = 0; round < 40 && !settled; ++round) {
        const qint64 sequence = accountSequence(*m_nodes[0].device);
        const int pushes = server.count(QStringLiteral("push"));
        std::vector<std::map<std::string, std::string>> before;
        for (Node &n : m_nodes)
            before.push_back(documents(*n.device));
        for (Node &n : m_nodes)
            EXPECT_EQ(run(*n.device), QString());
        settled = accountSequence(*m_nodes[0].device) == sequence && server.count(QStringLiteral("push")) == pushes;
        for (size_t i = 0; i < m_nodes.size(); ++i)
            settled = settled && documents(*m_nodes[i].device) == before[i] && nothingToPush(*m_nodes[i].device);
    }
    ASSERT_TRUE(settled) << "percent " << percent;

    SyncDevice &first = *m_nodes[0].device;
    // Device 0's documents are the reference every device and the server must equal.
    const std::map<std::string, std::string> final = documents(first);
    for (Node &n : m_nodes) {
        // Runs only on a mismatch, to print for each key what each device holds and how its shadow
        // and exchanged state stand.
        if (documents(*n.device) != final) { // which documents differ, and how each device holds them
            const auto server = serverDocuments(first);
            for (Node &m : m_nodes) {
                const auto docs = documents(*m.device);
                for (const auto &[k, t] : server)
                    if (!docs.count(k))
                        ADD_FAILURE() << "node " << m.index << " lacks " << k << " " << t << " restarted " << m.restarted;
                for (const auto &[k, t] : docs) {
                    const QString key = QString::fromStdString(k);
                    const QByteArray *sh = m.device->sync().state().shadow->find(key);
                    const QByteArray *ex = m.device->sync().state().exchanged ? m.device->sync().state().exchanged->find(key) : nullptr;
                    const auto sit = server.find(k);
                    if (sit == server.end() || sit->second != t)
                        ADD_FAILURE() << "node " << m.index << " " << k << " local " << t << " server "
                                      << (sit == server.end() ? "<none>" : sit->second) << " shadow=local "
                                      << (sh && *sh == syncDigest(QByteArray::fromStdString(t))) << " exchanged " << (ex ? ex->constData() : "-")
                                      << " cursor " << m.device->sync().state().cursorOrZero() << " on " << m.device->sync().isSyncOn()
                                      << " restarted " << m.restarted;
                }
            }
        }
        ASSERT_EQ(documents(*n.device), final) << n.id;
    }
    ASSERT_EQ(serverDocuments(first), final);

    auto finalMake = [&](const QString &id) { return make(first, id); };
    for (Node &n : m_nodes)
        for (const auto &[id, last] : n.own)
            EXPECT_EQ(finalMake(id).toStdString(), last.value_or(QStringLiteral("<none>")).toStdString()) << id.toStdString();
    for (int i = 0; i < sharedRecords; ++i) {
        const QString id = QStringLiteral("shared-%1").arg(i);
        std::set<QString> allowed;
        bool touched = false;
        // A shared record must end as the last action of some device that touched it; an untouched
        // one is not checked.
        for (Node &n : m_nodes)
            if (const auto it = n.shared.find(id); it != n.shared.end()) {
                touched = true;
                allowed.insert(it->second.value_or(QStringLiteral("<none>")));
            }
        if (touched) {
            EXPECT_TRUE(allowed.contains(finalMake(id))) << id.toStdString() << " " << finalMake(id).toStdString();
        }
    }
    // The final "business" value must be one some device set.
    std::set<QString> settings;
    for (Node &n : m_nodes)
        if (n.settings)
            settings.insert(*n.settings);
    if (!settings.empty()) {
        EXPECT_TRUE(settings.contains(first.store().settings().value(u"business").textForm()));
    }
    // Each counter must end at the highest value any device set, 0 if none set it.
    for (const QString &counter : {QStringLiteral("deals"), QStringLiteral("payments")}) {
        qint64 highest = 0;
        for (Node &n : m_nodes)
            highest = std::max(highest, n.counters.count(counter) ? n.counters.at(counter) : 0);
        EXPECT_EQ(first.store().counter(counter), highest) << counter.toStdString();
    }
}

TEST_F(SyncConvergenceTest, ThreeDevicesUnderFaultsSettleOnTheServersDocumentsAndLoseNoEdit)
{
    // By default seeds 1 to 4.
    const int firstSeed = environmentNumber("TARNWELL_CONVERGENCE_FIRST_SEED", 1);
    const int seeds = environmentNumber("TARNWELL_CONVERGENCE_SEEDS", 4);
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        SCOPED_TRACE(seed);
        runSeed(seed);
        // Stops at the first failing seed and names it, so that seed can be run alone through the
        // environment variables.
        if (HasFatalFailure() || HasNonfatalFailure()) {
            ADD_FAILURE() << "seed " << seed;
            return;
        }
    }
}
} // namespace
