#include "store/store_fixture.h"

#include "model/accessors.h"

#include <QDir>
#include <QFile>

namespace {
FieldDefinition field(const char *key, const char *label, FieldType type, bool required = false,
                      std::optional<QString> refCollection = std::nullopt)
{
    FieldDefinition f;
    f.key = QString::fromUtf8(key);
    f.label = QString::fromUtf8(label);
    f.type = type;
    f.required = required;
    f.refCollection = std::move(refCollection);
    return f;
}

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
                                {field("name", "Name", FieldType::text, true), field("phone", "Phone", FieldType::phone)});
    customers.titleField = QStringLiteral("name");

    auto cars = collection("cars", "Cars", "Car",
                           {field("make", "Make", FieldType::text, true), field("price", "Price", FieldType::money)});
    cars.titleField = QStringLiteral("make");

    auto deals = collection("deals", "Deals", "Deal",
                            {field("customer", "Customer", FieldType::ref, false, QStringLiteral("customers")),
                             field("car", "Car", FieldType::ref, false, QStringLiteral("cars")),
                             field("price", "Price", FieldType::number, true)});
    deals.numberPrefix = QStringLiteral("DL-");
    deals.titleField = QStringLiteral("number");
    deals.parentField = QStringLiteral("car");
    deals.validate = [](const Record &r, const RecordStore &) -> std::optional<QString> {
        if (numberValue(r, u"price") < 0)
            return QStringLiteral("Price cannot be negative.");
        return std::nullopt;
    };

    auto payments = collection("payments", "Payments", "Payment",
                               {field("deal", "Deal", FieldType::ref, false, QStringLiteral("deals")),
                                field("amount", "Amount", FieldType::money)});
    payments.parentField = QStringLiteral("deal");

    auto costs = collection("costs", "Costs", "Cost",
                            {field("car", "Car", FieldType::ref, false, QStringLiteral("cars")),
                             field("amount", "Amount", FieldType::money)});
    costs.parentField = QStringLiteral("car");

    auto reminders = collection("reminders", "Reminders", "Reminder",
                                {field("deal", "Deal", FieldType::ref, false, QStringLiteral("deals")),
                                 field("text", "Text", FieldType::text)});
    reminders.titleField = QStringLiteral("text");

    d.collections = {customers, cars, deals, payments, costs, reminders};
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
    static const AppDefinition d = buildDefinition();
    return d;
}

void StoreTest::SetUp()
{
    ASSERT_TRUE(root.isValid());
    dataRoot.emplace(root.path());
    controller = std::make_unique<AppController>();
    initAppController(controller.get(), storeTestDefinition());
}

void StoreTest::TearDown()
{
    controller.reset();
    dataRoot.reset();
}

void StoreTest::writeFile(const QString &fileName, const QByteArray &bytes) const
{
    QDir().mkpath(folderPath());
    QFile f(filePath(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray StoreTest::readFile(const QString &fileName) const
{
    QFile f(filePath(fileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool StoreTest::fileExists(const QString &fileName) const
{
    return QFile::exists(filePath(fileName));
}

void StoreTest::blockWrites(const QString &fileName) const
{
    ASSERT_TRUE(QDir().mkpath(filePath(fileName) + QStringLiteral(".tmp")));
}

void StoreTest::unblockWrites(const QString &fileName) const
{
    ASSERT_TRUE(QDir(filePath(fileName) + QStringLiteral(".tmp")).removeRecursively());
}
