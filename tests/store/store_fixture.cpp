/*
 * Builds the app definition shared by the store tests and implements StoreTest's per-test setup
 * and file helpers. buildDefinition declares six collections linked by ref fields; parentField
 * marks which of those references make a record the child of another. storeTestDefinition builds
 * it once as a function-local static, so every test's controller is given the same object. SetUp
 * enters a data root scope on a fresh temporary directory before it creates the controller, and
 * TearDown releases the two in reverse order.
 */
#include "store/store_fixture.h"

#include "model/accessors.h"
#include "model/definition_builder.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {
// Takes the key and labels as UTF-8 literals and moves the field list in.
CollectionDefinition collection(const char *key, const char *plural, const char *singular,
                                std::vector<FieldDefinition> fields)
{
    CollectionDefinition c;
    c.key = QString::fromUtf8(key);
    c.pluralLabel = QString::fromUtf8(plural);
    c.singularLabel = QString::fromUtf8(singular);
    c.fields = std::move(fields);
    return c;
}

AppDefinition buildDefinition()
{
    AppDefinition d;
    d.id = QStringLiteral("storetest");
    d.displayName = QStringLiteral("Store test");
    d.defaultCurrency = QStringLiteral("Rs");

    auto customers = collection("customers", "Customers", "Customer",
                                {field(u"name"_s, u"Name"_s).required(),
                                 field(u"phone"_s, u"Phone"_s, FieldType::phone)});
    customers.titleField = QStringLiteral("name");

    auto cars = collection("cars", "Cars", "Car",
                           {field(u"make"_s, u"Make"_s).required(), field(u"price"_s, u"Price"_s, FieldType::money)});
    cars.titleField = QStringLiteral("make");

    auto deals = collection("deals", "Deals", "Deal",
                            {field(u"customer"_s, u"Customer"_s, FieldType::ref).refersTo(u"customers"_s),
                             field(u"car"_s, u"Car"_s, FieldType::ref).refersTo(u"cars"_s),
                             field(u"price"_s, u"Price"_s, FieldType::number).required()});
    // "number" is not a declared field; sampleData fills it from nextNumber with the same "DL-"
    // prefix.
    deals.numberPrefix = QStringLiteral("DL-");
    deals.titleField = QStringLiteral("number");
    deals.parentField = QStringLiteral("car");
    // Rejects only a negative price: -1 yields the message, while 0 and 100 pass.
    deals.validate = [](const Record &r, const RecordStore &) -> std::optional<QString> {
        if (numberValue(r, u"price") < 0)
            return QStringLiteral("Price cannot be negative.");
        return std::nullopt;
    };

    auto payments = collection("payments", "Payments", "Payment",
                               {field(u"deal"_s, u"Deal"_s, FieldType::ref).refersTo(u"deals"_s),
                                field(u"amount"_s, u"Amount"_s, FieldType::money)});
    payments.parentField = QStringLiteral("deal");

    auto costs = collection("costs", "Costs", "Cost",
                            {field(u"car"_s, u"Car"_s, FieldType::ref).refersTo(u"cars"_s),
                             field(u"amount"_s, u"Amount"_s, FieldType::money)});
    costs.parentField = QStringLiteral("car");

    auto reminders = collection("reminders", "Reminders", "Reminder",
                                {field(u"deal"_s, u"Deal"_s, FieldType::ref).refersTo(u"deals"_s),
                                 field(u"text"_s, u"Text"_s)});
    reminders.titleField = QStringLiteral("text");

    d.collections = {customers, cars, deals, payments, costs, reminders};
    // Each id is taken from newRecordId before the record is put, so the deal can refer to the
    // customer and car it was given.
    d.sampleData = [](RecordStore &store) {
        const QString customer = newRecordId(store);
        store.putRecord(Record(QStringLiteral("customers"), customer, {{QStringLiteral("name"), QStringLiteral("Ayesha")}}));
        const QString car = newRecordId(store);
        store.putRecord(Record(QStringLiteral("cars"), car, {{QStringLiteral("make"), QStringLiteral("Civic")}}));
        store.putRecord(Record(QStringLiteral("deals"), newRecordId(store),
                               {{QStringLiteral("number"), nextNumber(store, QStringLiteral("deals"), QStringLiteral("DL-"))},
                                {QStringLiteral("customer"), customer},
                                {QStringLiteral("car"), car},
                                {QStringLiteral("price"), 100.0}}));
    };
    return d;
}
} // namespace

const AppDefinition &storeTestDefinition()
{
    // The static is built on first use, and the returned reference stays valid for every later
    // test.
    static const AppDefinition d = buildDefinition();
    return d;
}

void StoreTest::SetUp()
{
    // QTemporaryDir can fail to create its directory; the assertion then stops SetUp before
    // anything uses the path.
    ASSERT_TRUE(root.isValid());
    dataRoot.emplace(root.path());
    controller = std::make_unique<AppController>();
    initAppController(controller.get(), storeTestDefinition());
}

void StoreTest::TearDown()
{
    // The controller goes first, while the data root scope it was created under is still in place.
    controller.reset();
    dataRoot.reset();
}

void StoreTest::writeFile(const QString &fileName, const QByteArray &bytes) const
{
    // Creates the folder, since a test may write before the controller has made it.
    QDir().mkpath(folderPath());
    QFile f(filePath(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write fails the test instead of leaving a truncated file.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray StoreTest::readFile(const QString &fileName) const
{
    QFile f(filePath(fileName));
    // A missing or unopenable file reads as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool StoreTest::fileExists(const QString &fileName) const
{
    return QFile::exists(filePath(fileName));
}

void StoreTest::blockWrites(const QString &fileName) const
{
    ASSERT_TRUE(QDir().mkpath(filePath(fileName) + QStringLiteral(".tmp/x")));
}

void StoreTest::unblockWrites(const QString &fileName) const
{
    // Removes that directory and its child, so writes can succeed again.
    ASSERT_TRUE(QDir(filePath(fileName) + QStringLiteral(".tmp")).removeRecursively());
}
