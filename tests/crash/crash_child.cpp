// The process the crash test kills: it opens a data folder with the dealership definition
// and changes records without end, reporting each change once it is acknowledged.
//
//   tarnwell_crash_child fill <data root>         writes large documents, then exits
//   tarnwell_crash_child run <data root> <seed>   loads, then, once a line arrives on stdin,
//                                                 saves and deletes until it is killed

#include "crash/crash_protocol.h"

#include "dealership/dealership_definition.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"
#include "model/definitions.h"
#include "store/secure_store.h"
#include "engine/app_controller.h"
#include "engine/engine_services.h"
#include "store/data_folder.h"
#include "store/load_store.h"
#include "store/record_operations.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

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
constexpr int fillCars = 3000;
constexpr int fillCustomers = 600;
constexpr int fillLeads = 200;
// The child stops by itself after this many steps, should nobody kill it.
constexpr int stepLimit = 200000;

void say(const QString &lines)
{
    const QByteArray bytes = lines.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "crash child: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(2);
}

class Child {
public:
    Child(AppController *controller, quint32 seed) : c(controller), rng(seed) {}

    QCoro::Task<> fill();
    QCoro::Task<> run(QString tag);

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template<class T>
    const T &pick(const QList<T> &list) { return list[uniform(0, int(list.size()) - 1)]; }
    const CollectionDefinition &collection(const QString &key) { return collectionDefinitionOf(*c->definition, key); }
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

    AppController *c;
    std::mt19937 rng;
};

std::optional<Record> Child::randomRecord(const QString &key)
{
    const Table *table = c->store->findTable(key);
    if (!table || table->isEmpty())
        return std::nullopt;
    return table->records()[uniform(0, int(table->size()) - 1)];
}

// Every field filled, some with quotes, back slashes, line breaks and non-Latin text, so
// the writer escapes and encodes as it does for real data.
Record Child::car(const QString &marker)
{
    static const QStringList makes{u"Toyota"_s, u"Honda"_s, u"Suzuki"_s, u"Kia"_s, u"Hyundai"_s};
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
    r.set(u"status"_s, activeDealsOfCar(car, *c->store).isEmpty() ? u"Booked"_s : u"Cancelled"_s);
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
    co_await loadStore(c);
    RecordStore &store = *c->store;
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
    for (const CollectionDefinition &coll : c->definition->collections)
        store.dirty.add(coll.key);
    co_await persist(c);
}

QCoro::Task<> Child::save(Record record, QString token)
{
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
    QSet<QString> seen{record.collection + u' ' + record.id};
    for (qsizetype i = 0; i < doomed.size(); ++i) {
        for (const RecordReference &ref : referencesTo(*c, doomed[i])) {
            if (!seen.contains(ref.record.collection + u' ' + ref.record.id)) {
                seen.insert(ref.record.collection + u' ' + ref.record.id);
                doomed.append(ref.record);
            }
        }
    }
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

QCoro::Task<> Child::step(QString token)
{
    const int roll = uniform(0, 99);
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
    co_await loadStore(c);
    say(u"ready\n"_s);
    // The test starts the next child while it checks the folder the last one left, and
    // lets it go on once that check is done.
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        fail(u"no go on stdin"_s);
    for (int n = 0; n < stepLimit; ++n)
        co_await step(tag + u'-' + QString::number(n));
}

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
    const bool fillMode = args.size() == 3 && args[1] == u"fill";
    if (!fillMode && !(args.size() == 4 && args[1] == u"run")) {
        std::fprintf(stderr, "usage: tarnwell_crash_child fill <data root> | run <data root> <seed>\n");
        return 1;
    }
    EngineServices services;
    services.dataRoot = args[2];
    services.secureStore = std::make_unique<MemorySecureStore>();
    const EngineServicesScope installed(std::move(services));
    AppController controller;
    initAppController(&controller, dealershipDefinition());
    const quint32 seed = fillMode ? 1 : args[3].toUInt();
    Child child(&controller, seed);
    QTimer::singleShot(0, &app, [&] {
        // The guarded coroutine runs on after its Task handle is dropped.
        QCoro::Task<> work = fillMode ? child.fill() : child.run(u"r"_s + args[3]);
        auto task = guarded(std::move(work));
        Q_UNUSED(task);
    });
    return app.exec();
}
