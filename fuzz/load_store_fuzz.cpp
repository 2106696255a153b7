// A data folder may hold anything: the input is cut at each \x01 byte into the documents of
// the first collections, the settings and the counters. Loading never fails; what it
// loaded, once persisted, loads again whole and the same.

#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "engine/record_operations.h"
#include "model/secure_store.h"
#include "support/same_records.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
// Temporary data folder, a data root scope pointing at it, and an in-memory secure store, shared
// by all inputs for the life of the process.
struct Fixture {
    QTemporaryDir root;
    DataRootScope dataRoot{root.path()};
    SecureStoreScope secure{std::make_unique<MemorySecureStore>()};
};
// Set once in LLVMFuzzerInitialize.
Fixture *fixture = nullptr;
// Far beyond any load on a busy machine: a task that truly hangs is libFuzzer's timeout.
constexpr std::chrono::minutes taskLimit{10};

// A new controller loaded from whatever the folder holds. Loading must end in the loaded state for
// every input; otherwise the fuzzer aborts.
std::unique_ptr<AppController> loaded()
{
    auto controller = std::make_unique<AppController>();
    initAppController(controller.get(), dealershipDefinition());
    runTask(loadStore(controller.get()), taskLimit);
    if (!controller->isLoaded())
        std::abort();
    return controller;
}

// Compares in order: the same pairs in another order count as different.
bool sameValues(const Values &a, const Values &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.keyAt(i) != b.keyAt(i) || !sameValue(a.valueAt(i), b.valueAt(i)))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the application object that runTask's event loop needs outlives every input.
    static QCoreApplication app(*argc, *argv);
    static Fixture folder; // removed at exit
    fixture = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AppDefinition &definition = dealershipDefinition();
    QStringList files;
    // The list ends up as first collection, settings, counters, second collection, and so on. Only
    // four pieces are written, so input "a\x01b" fills the first collection's file with "a" and
    // the settings file with "b".
    for (const CollectionDefinition &c : definition.collections)
        files.append(c.key + QStringLiteral(".json.json"));
    files.insert(1, QStringLiteral("settings.json.json"));
    files.insert(2, QStringLiteral("counters.json.json"));

    const QString folder = fixture->root.path() + QLatin1Char('/') + definition.id;
    // Emptied for each input so no file from an earlier input is loaded.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QList<QByteArray> pieces = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\x01');
    for (qsizetype i = 0; i < pieces.size() && i < 4; ++i) {
        QFile f(folder + QLatin1Char('/') + files[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(pieces[i]) != pieces[i].size())
            std::abort();
    }

    auto first = loaded();
    RecordStore &store = first->store();
    // Everything is marked dirty so persist rewrites every document, not just changed ones.
    for (const CollectionDefinition &c : definition.collections)
        store.dirty.add(c.key);
    store.dirty.add(RecordStore::settingsKey);
    store.dirty.add(RecordStore::countersKey);
    runTask(persist(first.get()), taskLimit);

    auto again = loaded();
    if (!again->unreadableDocuments().isEmpty())
        std::abort();
    const RecordStore &reread = again->store();
    for (const CollectionDefinition &c : definition.collections) {
        const Table *a = store.findTable(c.key);
        const Table *b = reread.findTable(c.key);
        // A missing table counts as an empty one.
        const QList<Record> none;
        if (!sameRecords(a ? a->records() : none, b ? b->records() : none))
            std::abort();
    }
    if (!sameValues(store.settings(), reread.settings()) || !(store.counters() == reread.counters()))
        std::abort();
    return 0;
}
