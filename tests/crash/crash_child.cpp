// The process the crash test kills: it opens a data folder with the dealership definition
// and changes records without end (saves, deletes, imports, restores of a backup and, where
// the test sync server is built, a sync run), reporting each change once it is acknowledged.
//
//   tarnwell_crash_child fill <data root>         writes large documents, then exits
//   tarnwell_crash_child run <data root> <seed>   loads, then, once a line arrives on stdin,
//                                                 saves and deletes until it is killed

#include "crash/crash_protocol.h"

#include "dealership/dealership_definition.h"
#include "dealership/derived_values.h"
#include "exchange/backup.h"
#include "exchange/collection_import.h"
#include "exchange/file_dialogs.h"
#include "model/accessors.h"
#include "model/definitions.h"
#include "model/secure_store.h"
#include "engine/app_controller.h"
#include "engine/engine_services.h"
#include "store/data_folder.h"
#include "store/load_store.h"
#include "engine/record_operations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>

#ifdef TARNWELL_CRASH_SYNC
#include "platform/network_sync_http_client.h"
#include "sync/sync_error.h"
#include "sync/sync_store_adapter.h"
#include "sync_server/sync_device.h"
#include "sync_server/test_sync_server.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// The fill writes 600 customers, 200 leads and 3000 cars; every third car (i = 0, 3, …, 2997, so
// 1000 cars) also gets one cost, one deal and two payments, giving 1000 costs, 1000 deals and 2000
// payments in all.
constexpr int fillCars = 3000;
constexpr int fillCustomers = 600;
constexpr int fillLeads = 200;
// The child stops by itself after this many steps, should nobody kill it.
constexpr int stepLimit = 200000;

// Writes all the text as UTF-8 in one call and flushes at once, so every line the test reads
// describes a step that got at least that far before any kill. Callers join several lines and pass
// them together.
void say(const QString &lines)
{
    const QByteArray bytes = lines.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Exits with code 2 through _Exit, which runs no destructors or exit handlers, so nothing more is
// written to the data folder on the way out. A usage error returns 1 and a finished run exits with
// 0.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "crash child: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(2);
}

// The import's open dialog: always the one file.
class ChosenFile : public FileDialogs {
public:
    explicit ChosenFile(QString path) : m_path(std::move(path)) {}
    // The import path only ever asks for a file to open; the save dialog answers as if it were
    // cancelled.
    QCoro::Task<std::optional<QString>> chooseFileToOpen(QStringList) override { co_return m_path; }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString) override { co_return std::nullopt; }

private:
    QString m_path;
};

// Doubles every quote and wraps the text in quotes, so commas and quotes stay inside one cell: x"y
// becomes "x""y".
QString csvCell(QString text)
{
    return u'"' + text.replace(u'"', u"\"\""_s) + u'"';
}

class Child {
public:
    Child(AppController *controller, quint32 seed, QString scratch, QString syncAddress)
        : c(controller), rng(seed), scratch(std::move(scratch)), syncAddress(std::move(syncAddress))
    {
    }

    QCoro::Task<> fill();
    QCoro::Task<> run(QString tag);

private:
    // Both bounds are inclusive: uniform(0, 99) gives one of 100 values. pick needs a non-empty
    // list, since an empty one would ask for a number between 0 and -1.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template<class T>
    const T &pick(const QList<T> &list) { return list[uniform(0, int(list.size()) - 1)]; }
    const CollectionDefinition &collection(const QString &key) { return collectionDefinitionOf(c->definition(), key); }
    // Every random choice below draws from rng, so the seed fixes which steps are tried.
    std::optional<Record> randomRecord(const QString &key);

    Record car(const QString &marker);
    Record deal(const Record &car, const QString &customerId, const QString &marker);
    Record payment(const Record &deal, const QString &marker);
    Record cost(const Record &car, const QString &marker);
    Record customer(const QString &marker);
    Record lead(const QString &marker);

    QCoro::Task<> step(QString token);
    QCoro::Task<> save(Record record, QString token);
    QCoro::Task<> remove(Record record);
    QCoro::Task<> import(QString token);
    QCoro::Task<> restore(QString token);
    QCoro::Task<> sync(QString token);

    // Points at the controller that main owns; it outlives the Child.
    AppController *c;
    std::mt19937 rng;
    QString scratch;     // a folder outside the data folder for the import's file
    QString syncAddress; // empty: no sync server in this build
};

// Returns a copy of one record picked at random, or nothing when the collection has no table or
// the table is empty.
std::optional<Record> Child::randomRecord(const QString &key)
{
    const Table *table = c->store().findTable(key);
    if (!table || table->isEmpty())
        return std::nullopt;
    return table->records()[uniform(0, int(table->size()) - 1)];
}

// Every field filled, some with quotes, back slashes, line breaks and non-Latin text, so
// the writer escapes and encodes as it does for real data.
Record Child::car(const QString &marker)
{
    static const QStringList makes{u"Toyota"_s, u"Honda"_s, u"Suzuki"_s, u"Kia"_s, u"Hyundai"_s};
    // n also drives the registration, chassis and engine numbers: n = 123456 gives reg LEA-3456,
    // chassis 123456 × 7 + 1000000 = 1864192 and engine 123456 × 3 + 500000 = 870368. The largest
    // n, 999999, keeps n × 7 well inside int.
    const int n = uniform(0, 999999);
    Record r = newRecord(*c, collection(u"cars"_s));
    r.set(u"title"_s, pick(makes) + u" \"Altis\" 1.6 \\ "_s + QString::number(n));
    r.set(u"make"_s, pick(makes));
    r.set(u"model"_s, u"Grande 1.8 CVT-i"_s);
    r.set(u"year"_s, uniform(1995, 2025));
    r.set(u"color"_s, u"Super White\tپرل"_s);
    r.set(u"reg"_s, u"LEA-"_s + QString::number(n % 10000));
    r.set(u"chassis"_s, u"NRE210-"_s + QString::number(n * 7 + 1000000));
    r.set(u"engine"_s, u"2ZR-"_s + QString::number(n * 3 + 500000));
    r.set(u"mileage"_s, uniform(0, 300000));
    r.set(u"fuel"_s, u"Hybrid"_s);
    r.set(u"transmission"_s, u"Automatic"_s);
    r.set(u"source"_s, u"Trade-in"_s);
    r.set(u"seller"_s, u"محمد علی\nGulberg III, Lahore"_s);
    // The added 0.5 keeps the cost a fractional number, so fractional values are written too.
    r.set(u"cost"_s, double(uniform(1000000, 9000000)) + 0.5);
    r.set(u"commission"_s, uniform(0, 50000));
    r.set(u"asking"_s, uniform(1000000, 9900000));
    r.set(u"notes"_s, marker);
    return r;
}

Record Child::deal(const Record &car, const QString &customerId, const QString &marker)
{
    Record r = newRecord(*c, collection(u"deals"_s));
    r.set(u"car"_s, car.id);
    r.set(u"customer"_s, customerId);
    r.set(u"price"_s, uniform(1000000, 9900000));
    r.set(u"token"_s, 50000);
    r.set(u"payment"_s, u"Installments"_s);
    r.set(u"down"_s, 500000);
    r.set(u"count"_s, 24);
    r.set(u"bank"_s, u"Meezan \"Car Ijarah\""_s);
    r.set(u"agentfee"_s, 15000.25);
    // A car that already has an active deal gets this one as Cancelled, so the step does not try
    // to add a second active deal to the car.
    r.set(u"status"_s, activeDealsOfCar(car, c->store()).isEmpty() ? u"Booked"_s : u"Cancelled"_s);
    r.set(u"salesman"_s, marker);
    return r;
}

Record Child::payment(const Record &deal, const QString &marker)
{
    Record r = newRecord(*c, collection(u"payments"_s));
    r.set(u"deal"_s, deal.id);
    r.set(u"amount"_s, uniform(10000, 900000));
    r.set(u"method"_s, u"Pay order"_s);
    r.set(u"note"_s, marker);
    return r;
}

Record Child::cost(const Record &car, const QString &marker)
{
    Record r = newRecord(*c, collection(u"costs"_s));
    r.set(u"car"_s, car.id);
    r.set(u"category"_s, u"Paint"_s);
    r.set(u"amount"_s, uniform(1000, 90000));
    r.set(u"description"_s, marker);
    return r;
}

Record Child::customer(const QString &marker)
{
    Record r = newRecord(*c, collection(u"customers"_s));
    r.set(u"name"_s, u"Ayesha Khan "_s + QString::number(uniform(0, 99999)));
    r.set(u"phone"_s, u"+92 300 1234567"_s);
    r.set(u"idno"_s, u"35202-1234567-8"_s);
    r.set(u"email"_s, u"ayesha@example.com"_s);
    r.set(u"address"_s, marker);
    return r;
}

Record Child::lead(const QString &marker)
{
    Record r = newRecord(*c, collection(u"leads"_s));
    r.set(u"name"_s, u"Bilal"_s);
    r.set(u"phone"_s, u"0321 7654321"_s);
    r.set(u"wants"_s, u"Civic 2019+, white"_s);
    r.set(u"budget"_s, 4500000);
    r.set(u"notes"_s, marker);
    return r;
}

QCoro::Task<> Child::fill()
{
    // The fill puts records straight into the store rather than through saveRecord, so deal and
    // payment numbers are taken by hand and the store is written once at the end.
    co_await loadStore(c);
    RecordStore &store = c->store();
    QList<Record> customers;
    for (int i = 0; i < fillCustomers; ++i) {
        customers.append(customer(u"fill-customer-"_s + QString::number(i)));
        store.putRecord(customers.last());
    }
    for (int i = 0; i < fillLeads; ++i)
        store.putRecord(lead(u"fill-lead-"_s + QString::number(i)));
    for (int i = 0; i < fillCars; ++i) {
        const QString n = QString::number(i);
        const Record newCar = car(u"fill-car-"_s + n);
        store.putRecord(newCar);
        if (i % 3 != 0)
            continue;
        store.putRecord(cost(newCar, u"fill-cost-"_s + n));
        Record newDeal = deal(newCar, pick(customers).id, u"fill-deal-"_s + n);
        newDeal.set(u"number"_s, nextNumber(store, u"deals"_s, u"DL-"_s));
        store.putRecord(newDeal);
        for (int p = 0; p < 2; ++p) {
            Record newPayment = payment(newDeal, u"fill-payment-"_s + n + u'-' + QString::number(p));
            newPayment.set(u"number"_s, nextNumber(store, u"payments"_s, u"RV-"_s));
            store.putRecord(newPayment);
        }
    }
    // Every collection is marked dirty so that the single persist below writes each document,
    // whatever putRecord left marked.
    for (const CollectionDefinition &coll : c->definition().collections)
        store.dirty.add(coll.key);
    co_await persist(c);
}

QCoro::Task<> Child::save(Record record, QString token)
{
    // The line is built before the marker is set. "saving" goes out before the save starts and
    // "saved" only after it returns, so a kill between the two leaves the test unsure whether the
    // record reached disk. A UserError becomes "refused" and ends the step. Any other exception
    // reaches guarded and ends the process.
    const QString line = record.collection + u' ' + record.id + u' ' + token + u'\n';
    record.set(crashMarkerField(record.collection), token);
    say(u"saving "_s + line);
    try {
        co_await saveRecord(c, record);
    } catch (const UserError &) {
        say(u"refused "_s + record.collection + u' ' + record.id + u'\n');
        co_return;
    }
    say(u"saved "_s + line);
}

QCoro::Task<> Child::remove(Record record)
{
    // The record and everything that refers to it, at every depth: what the delete removes.
    QList<Record> doomed{record};
    // Breadth-first walk over references: doomed grows while it is read, because the loop bound is
    // checked again on each pass. The "collection id" keys in seen keep a record that is reached
    // twice, or a cycle, from being listed more than once. For example, a deal with two payments
    // yields the deal, then both payments.
    QSet<QString> seen{record.collection + u' ' + record.id};
    for (qsizetype i = 0; i < doomed.size(); ++i) {
        for (const RecordReference &ref : referencesTo(*c, doomed[i])) {
            if (!seen.contains(ref.record.collection + u' ' + ref.record.id)) {
                seen.insert(ref.record.collection + u' ' + ref.record.id);
                doomed.append(ref.record);
            }
        }
    }
    // The test is told about every record the delete takes with it, before the delete starts and
    // after it returns; on a UserError all of them are reported refused.
    QString before, after;
    for (const Record &r : doomed) {
        before += u"deleting "_s + r.collection + u' ' + r.id + u'\n';
        after += u"deleted "_s + r.collection + u' ' + r.id + u'\n';
    }
    say(before);
    try {
        co_await deleteRecord(c, record);
    } catch (const UserError &) {
        QString refused;
        for (const Record &r : doomed)
            refused += u"refused "_s + r.collection + u' ' + r.id + u'\n';
        say(refused);
        co_return;
    }
    say(after);
}

// A CSV file of new records, each carrying "<token>-<row>" as its marker, imported as the
// More menu does.
QCoro::Task<> Child::import(QString token)
{
    // Imports into leads or customers with 1 to 40 rows. The header names the collection's marker
    // field, so each row's marker, such as token-3, lands in the field the test checks.
    const QString key = uniform(0, 1) ? u"leads"_s : u"customers"_s;
    const int rows = uniform(1, 40);
    QString csv = u"name,phone,"_s + crashMarkerField(key) + u"\r\n"_s;
    for (int i = 0; i < rows; ++i)
        csv += csvCell(u"Imported \"Khan\", row "_s + QString::number(i)) + u",0300 1234567,"_s
               + csvCell(token + u'-' + QString::number(i)) + u"\r\n"_s;
    const QString path = scratch + u"/import.csv"_s;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv.toUtf8()) < 0)
        fail(u"cannot write the import file"_s);
    file.close();
    say(u"importing "_s + key + u' ' + token + u' ' + QString::number(rows) + u'\n');
    ChosenFile dialogs(path);
    // The control is a named local: g++ 12 frees a coroutine's by-value default argument
    // too early when the call stands inside the co_await.
    ImportControl control;
    QCoro::Task<std::optional<QString>> importing = importFromFile(dialogs, c, key, control);
    const std::optional<QString> notice = co_await std::move(importing);
    // The import counts as done only when its notice equals the one importNotice gives for all
    // rows imported with no problems; any other notice, or none, is reported as refused-import and
    // lists no records.
    const QString done = importNotice(collection(key), ImportOutcome{rows, {}});
    if (notice != done) {
        say(u"refused-import "_s + token + u'\n');
        co_return;
    }
    QString lines;
    // Only after the import has finished are the records whose marker starts with "token-"
    // reported saved, followed by "imported", so the saved lines always come after the import is
    // known to have completed.
    for (const Record &r : *c->store().findTable(key))
        if (textValue(r, crashMarkerField(key)).startsWith(token + u'-'))
            lines += u"saved "_s + key + u' ' + r.id + u' ' + textValue(r, crashMarkerField(key)) + u'\n';
    say(lines + u"imported "_s + token + u'\n');
}

// A backup of the store with a few records changed in several documents, one added and
// one removed, restored as the settings screen does.
QCoro::Task<> Child::restore(QString token)
{
    const AppDefinition &definition = c->definition();
    // The backup is built from the current store, changed in a separate store, and written back
    // out as bytes, so the live store only changes through restoreBackupBytes.
    std::unique_ptr<RecordStore> copy = storeFromBackup(definition, QString::fromUtf8(backupJson(*c)));
    QString lines;
    int n = 0;
    for (const QString &key : {u"cars"_s, u"customers"_s, u"leads"_s, u"payments"_s}) {
        const Table *table = copy->findTable(key);
        // Up to two records per collection get a fresh marker; the same record can be picked
        // twice, and n counts markers across all collections, so each marker differs.
        for (int i = 0; i < 2 && table && !table->isEmpty(); ++i) {
            Record r = table->records()[uniform(0, int(table->size()) - 1)];
            const QString marker = token + u'-' + QString::number(n++);
            r.set(crashMarkerField(key), marker);
            copy->putRecord(r);
            lines += u"restore-put "_s + key + u' ' + r.id + u' ' + marker + u'\n';
        }
    }
    Record added = lead(token + u'-' + QString::number(n++));
    copy->putRecord(added);
    lines += u"restore-put leads "_s + added.id + u' ' + textValue(added, u"notes"_s) + u'\n';
    // The first lead is removed only when there is more than one lead and it is not the one just
    // added, so the test always has at least the added lead to look for.
    if (const Table *leads = copy->findTable(u"leads"_s); leads && leads->size() > 1) {
        const Record gone = leads->records()[0];
        if (gone.id != added.id) {
            copy->removeRecord(gone);
            lines += u"restore-drop leads "_s + gone.id + u'\n';
        }
    }
    QByteArray bytes = backupJson(definition, *copy);
    // The copy is freed before the restore starts, so it is not held in memory while the restore
    // runs.
    copy.reset();
    // The restore-put and restore-drop lines and "restoring" all go out before the restore starts;
    // "restored" follows only once it returns, and a UserError reports refused-restore instead.
    say(lines + u"restoring "_s + token + u'\n');
    try {
        co_await restoreBackupBytes(c, std::move(bytes));
    } catch (const UserError &) {
        say(u"refused-restore "_s + token + u'\n');
        co_return;
    }
    say(u"restored "_s + token + u'\n');
}

// Another device of a new account on the test server adds leads; this one joins the
// account and runs sync, which pulls and applies them (and pushes its own records).
QCoro::Task<> Child::sync(QString token)
{
#ifdef TARNWELL_CRASH_SYNC
    // A second device sets up a new account, stores 1 to 20 leads, persists them and pushes them
    // with its own sync run. This controller then joins that account with the other device's
    // account key and syncs. Each pulled lead must then be present with the same notes, otherwise
    // the process fails.
    const QString password = u"crash child"_s;
    SyncDevice other(syncAddress);
    co_await other.sync().setUpSync(password, false);
    QList<Record> pulled;
    const int count = uniform(1, 20);
    for (int i = 0; i < count; ++i) {
        // The ids come from the step's token, so leads from different sync steps never share an
        // id.
        Record r(u"leads"_s, token + u"-id"_s + QString::number(i), {});
        r.set(u"name"_s, u"Synced"_s);
        r.set(u"notes"_s, token + u'-' + QString::number(i));
        other.store().putRecord(r);
        pulled.append(r);
    }
    co_await persist(other.controller.get());
    {
        SyncStoreAdapter adapter = other.controller->syncStoreAdapter();
        co_await other.sync().runSync(adapter);
    }
    QString before;
    for (const Record &r : pulled)
        before += u"saving leads "_s + r.id + u' ' + textValue(r, u"notes"_s) + u'\n';
    say(before);
    // A SyncError here ends the process through fail rather than being reported as refused: the
    // test server is local, so a failed sync is not an expected outcome.
    SyncService &service = createSyncService(c);
    QString accountKey = other.sync().accountKey();
    try {
        co_await service.setUpSync(password, false, std::move(accountKey));
        SyncStoreAdapter adapter = c->syncStoreAdapter();
        co_await service.runSync(adapter);
    } catch (const SyncError &e) {
        fail(u"sync failed: "_s + e.message());
    }
    QString after;
    const Table *leads = c->store().findTable(u"leads"_s);
    for (const Record &r : pulled) {
        const Record *here = leads ? leads->find(r.id) : nullptr;
        if (here && textValue(*here, u"notes"_s) == textValue(r, u"notes"_s))
            after += u"saved leads "_s + r.id + u' ' + textValue(r, u"notes"_s) + u'\n';
        else
            fail(u"sync did not apply "_s + r.id);
    }
    say(after);
#else
    Q_UNUSED(token);
    co_return;
#endif
}

QCoro::Task<> Child::step(QString token)
{
    // The roll splits 100 ways: 0–2 import, 3–4 restore, 5–24 edit a car's mileage, 25–39 new car,
    // 40–49 deal (or customer when there is none), 50–59 payment, 60–64 cost, 65–71 save a
    // customer again, 72–75 save a deal again, 76–79 new lead, 80–87 delete a payment, 88–90 a
    // cost, 91–93 a lead, 94–96 a deal, 97–99 a car.
    const int roll = uniform(0, 99);
    if (roll < 3) {
        co_await import(token);
        co_return;
    }
    if (roll < 5) {
        co_await restore(token);
        co_return;
    }
    const std::optional<Record> someCar = randomRecord(u"cars"_s);
    if (roll < 25 && someCar) {
        Record edited = *someCar;
        edited.set(u"mileage"_s, uniform(0, 300000));
        co_await save(edited, token);
    } else if (roll < 40 || !someCar) {
        co_await save(car(token), token);
    } else if (roll < 50) {
        const std::optional<Record> someCustomer = randomRecord(u"customers"_s);
        if (someCustomer)
            co_await save(deal(*someCar, someCustomer->id, token), token);
        else
            co_await save(customer(token), token);
    } else if (roll < 60) {
        if (const std::optional<Record> someDeal = randomRecord(u"deals"_s))
            co_await save(payment(*someDeal, token), token);
    } else if (roll < 65) {
        co_await save(cost(*someCar, token), token);
    } else if (roll < 72) {
        if (const std::optional<Record> someCustomer = randomRecord(u"customers"_s))
            co_await save(*someCustomer, token);
    } else if (roll < 76) {
        if (const std::optional<Record> someDeal = randomRecord(u"deals"_s))
            co_await save(*someDeal, token);
    } else if (roll < 80) {
        co_await save(lead(token), token);
    } else if (roll < 88) {
        if (const std::optional<Record> somePayment = randomRecord(u"payments"_s))
            co_await remove(*somePayment);
    } else if (roll < 91) {
        if (const std::optional<Record> someCost = randomRecord(u"costs"_s))
            co_await remove(*someCost);
    } else if (roll < 94) {
        if (const std::optional<Record> someLead = randomRecord(u"leads"_s))
            co_await remove(*someLead);
    } else if (roll < 97) {
        if (const std::optional<Record> someDeal = randomRecord(u"deals"_s))
            co_await remove(*someDeal);
    } else {
        co_await remove(*someCar);
    }
}

QCoro::Task<> Child::run(QString tag)
{
    // Prints "ready" once the store is loaded, then blocks on stdin until the test sends a line;
    // fgets reads at most 7 characters of it.
    co_await loadStore(c);
    say(u"ready\n"_s);
    // The test starts the next child while it checks the folder the last one left, and
    // lets it go on once that check is done.
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        fail(u"no go on stdin"_s);
    // Some children begin with one of the long runs, so that kills land inside them.
    const int first = uniform(0, 7);
    if (first == 0)
        co_await import(tag + u"-i"_s);
    else if (first == 1)
        co_await restore(tag + u"-b"_s);
    else if (first <= 3 && !syncAddress.isEmpty())
        co_await sync(tag + u"-s"_s);
    // Each step's token is the tag plus its index, for example r42x3-17, so every marker is unique
    // within a run.
    for (int n = 0; n < stepLimit; ++n)
        co_await step(tag + u'-' + QString::number(n));
}

// Turns any UserError or standard exception into fail's exit code 2. Only when the work finishes
// does the event loop end with 0, which main returns.
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const UserError &e) {
        fail(e.message());
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
    QCoreApplication::exit(0);
}
} // namespace

int main(int argc, char **argv)
{
#ifdef Q_OS_LINUX
    // Never outlives the test that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // fill takes exactly a data root; run takes a data root and a seed. Any other argument list
    // prints the usage and returns 1.
    const bool fillMode = args.size() == 3 && args[1] == u"fill";
    if (!fillMode && !(args.size() == 4 && args[1] == u"run")) {
        std::fprintf(stderr, "usage: tarnwell_crash_child fill <data root> | run <data root> <seed>\n");
        return 1;
    }
    EngineServices services;
    services.dataRoot = args[2];
    services.secureStore = std::make_unique<MemorySecureStore>();
    QString syncAddress;
#ifdef TARNWELL_CRASH_SYNC
    // The other sync device's folder goes under the test's root, which the test removes:
    // a kill leaves no temporary folder behind elsewhere.
    const QString temporary = args[2] + u"/tmp"_s;
    // TMPDIR is set before any sync objects are created, so the other device's temporary folder is
    // made under it.
    QDir().mkpath(temporary);
    qputenv("TMPDIR", QFile::encodeName(temporary));
    std::optional<TestSyncServer> server;
    // The server is started only in run mode, and its address both configures this controller's
    // sync connection and turns on the sync steps in run.
    if (!fillMode) {
        server.emplace();
        syncAddress = server->baseAddress();
        services.sync = SyncConnection{std::make_shared<NetworkSyncHttpClient>(), syncAddress};
    }
#endif
    // The services stay installed until main returns, so they outlive the controller and the child
    // declared after them.
    const EngineServicesScope installed(std::move(services));
    AppController controller;
    initAppController(&controller, dealershipDefinition());
    // The test's seeds are "<run seed>x<kill>": every character counts, not just a leading number.
    quint32 seed = 1;
    if (!fillMode) {
        const QByteArray text = args[3].toUtf8();
        std::seed_seq sequence(text.begin(), text.end());
        sequence.generate(&seed, &seed + 1);
    }
    Child child(&controller, seed, args[2], syncAddress);
    // The work starts from the event loop's first pass, since the coroutines await results
    // delivered through that loop.
    QTimer::singleShot(0, &app, [&] {
        // The guarded coroutine runs on after its Task handle is dropped.
        QCoro::Task<> work = fillMode ? child.fill() : child.run(u"r"_s + args[3]);
        auto task = guarded(std::move(work));
        Q_UNUSED(task);
    });
    return app.exec();
}
