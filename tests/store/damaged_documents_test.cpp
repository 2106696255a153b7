// Documents damaged or edited outside the program: nothing in them is ever lost.

#include "model/accessors.h"
#include "support/controller_access.h"
#include "model/json.h"
#include "model/json_cursor.h"
#include "store/collection_reader.h"
#include "store/load_store.h"
#include "engine/record_operations.h"
#include "store/store_fixture.h"
#include "support/test_util.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// Taking the record by value puts a copy in the coroutine frame, so the record stays alive while
// saveRecord is awaited even after the caller's local is gone.
QCoro::Task<> saveCopy(AppController *controller, Record record)
{
    co_await saveRecord(controller, record);
}

// Adds helpers over StoreTest that save one customer, list the kept copies of a document and count
// the customers in memory.
class DamagedDocuments : public StoreTest {
protected:
    void saveCustomer(const QString &name)
    {
        // The id comes from the store, so successive calls make distinct customers. runTask runs
        // the save to its end and lets its exception through, as the test that expects UserError
        // from saveCustomer relies on.
        Record customer(QStringLiteral("customers"), newRecordId(controller->store()), {{QStringLiteral("name"), name}});
        runTask(saveCopy(controller.get(), customer));
    }
    QStringList keptFiles(const QString &document) const
    {
        // A kept copy is named after the document file followed by ".unreadable-" and a suffix;
        // the pattern matches any suffix, so a size of 1 shows that exactly one copy was made.
        return QDir(folderPath()).entryList({document + QStringLiteral(".unreadable-*")}, QDir::Files);
    }
    qsizetype customerCount() const
    {
        // With no customers table loaded the count is 0 rather than a null dereference.
        const Table *t = controller->store().findTable(QStringLiteral("customers"));
        return t ? t->size() : 0;
    }
};

struct DamagedCase {
    const char *name;
    QByteArray bytes;
    // How many records the load still takes from the damaged bytes; 0 when the whole document is
    // refused.
    int recordsLoaded;
};

QByteArray tooLarge()
{
    // The name value alone is maxDocumentLength bytes, so the framing around it pushes the
    // document past the limit.
    return QByteArray(R"([{"id":"c1","name":")") + QByteArray(maxDocumentLength, 'x') + QByteArray(R"("}])");
}

QByteArray nested(int depth)
{
    // Wraps depth empty arrays inside a record inside the outer array, so the total nesting is
    // depth + 2; nested(2) gives [{"id":"c1","x":[[]]}], four levels deep.
    return QByteArray(R"([{"id":"c1","x":)") + QByteArray(depth, '[') + QByteArray(depth, ']') + QByteArray("}]");
}

class DamagedCollection : public DamagedDocuments, public ::testing::WithParamInterface<DamagedCase> {};

// The first save after loading must move the damaged file aside byte for byte before writing the
// new customers document, which holds the records that could be read plus the new one.
TEST_P(DamagedCollection, IsKeptBeforeTheFirstSaveReplacesIt)
{
    const QByteArray original = GetParam().bytes;
    // The store name is "customers.json", and the folder stores it under that name with ".json"
    // added again.
    writeFile(QStringLiteral("customers.json.json"), original);
    runTask(loadStore(controller.get()));
    ASSERT_TRUE(controller->isLoaded());
    EXPECT_EQ(customerCount(), GetParam().recordsLoaded);
    // Even when some records were read, the document counts as unreadable, which is what makes the
    // save keep it first.
    ASSERT_EQ(AppControllerTestAccess::unreadableDocuments(*controller).size(), 1);

    saveCustomer(QStringLiteral("Sana"));

    const QStringList kept = keptFiles(QStringLiteral("customers.json.json"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(kept[0]), original);
    const auto records = readCollectionRecords(QStringLiteral("customers"), readFile(QStringLiteral("customers.json.json")));
    ASSERT_TRUE(records.has_value());
    // With recordsLoaded 2 (OneIdTwice) the rewritten document has 3 records: both loaded records
    // and Sana.
    EXPECT_EQ(records->size(), GetParam().recordsLoaded + 1);
    EXPECT_EQ(records->last().value(u"name"), Value(QStringLiteral("Sana")));
    // The banner names the kept copy, not the original path, once a copy exists.
    EXPECT_EQ(unreadableDocumentsNotice(*controller),
              QStringLiteral("Some stored records could not be read. The file was kept as %1.")
                  .arg(QDir::toNativeSeparators(filePath(kept[0]))));
}

// Cases with recordsLoaded above 0 are read in part but still kept aside; the lambda turns each
// case name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCollection,
    ::testing::Values(DamagedCase{"CutShort", R"([{"id":"c1","name":"Ayesha Khan","phone")", 0},
                      DamagedCase{"NotJson", "customers: Ayesha", 0},
                      DamagedCase{"ByteOrderMark", "\xEF\xBB\xBF[{\"id\":\"c1\"}]", 0},
                      DamagedCase{"MalformedUtf8", "[{\"id\":\"c1\",\"name\":\"\xC3\x28\"}]", 0},
                      DamagedCase{"OverTheLimit", tooLarge(), 0},
                      DamagedCase{"ObjectInsteadOfArray", R"({"id":"c1","name":"Ayesha"})", 0},
                      DamagedCase{"NestedTooDeep", nested(300), 0},
                      DamagedCase{"NumberBeyondDouble", R"([{"id":"c1","name":"Ayesha","limit":1e400}])", 1},
                      DamagedCase{"ElementsThatAreNotRecords", R"([{"id":"c1","name":"Ayesha"},5,"x"])", 1},
                      DamagedCase{"OneIdTwice", R"([{"id":"c1","name":"Ayesha"},{"id":"c1","name":"Bilal"}])", 2}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty document is not treated as damaged: no unreadable entry, no banner and no kept file
// anywhere in the folder.
TEST_F(DamagedDocuments, AMissingOrEmptyDocumentKeepsNothingAside)
{
    writeFile(QStringLiteral("cars.json.json"), "");
    runTask(loadStore(controller.get()));
    saveCustomer(QStringLiteral("Sana"));
    EXPECT_TRUE(AppControllerTestAccess::unreadableDocuments(*controller).isEmpty());
    EXPECT_TRUE(unreadableDocumentsNotice(*controller).isEmpty());
    EXPECT_TRUE(QDir(folderPath()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).isEmpty());
}

TEST_F(DamagedDocuments, StartingAgainBeforeAnySaveMakesNoSecondCopy)
{
    // A settings document that is an array instead of an object cannot be read.
    writeFile(QStringLiteral("settings.json.json"), R"(["business"])");
    runTask(loadStore(controller.get()));
    // Reinitialising and loading again stands for a restart before any save; it must not add a
    // second kept copy, and the banner still shows.
    initAppController(controller.get(), storeTestDefinition());
    runTask(loadStore(controller.get()));
    EXPECT_EQ(keptFiles(QStringLiteral("settings.json.json")).size(), 1);
    EXPECT_FALSE(unreadableDocumentsNotice(*controller).isEmpty());
}

TEST_F(DamagedDocuments, AFileThatCannotBeKeptIsNeverReplaced)
{
    // A folder where the document should be: it can be neither read nor kept.
    ASSERT_TRUE(QDir().mkpath(filePath(QStringLiteral("customers.json.json"))));
    writeFile(QStringLiteral("customers.json.json/inside"), "x");
    runTask(loadStore(controller.get()));
    ASSERT_EQ(AppControllerTestAccess::unreadableDocuments(*controller).size(), 1);
    // The document is marked to be kept before any replacement, keyed by its store name rather
    // than its file name.
    EXPECT_TRUE(controller->dataFolder().keepBeforeReplacing.contains(QStringLiteral("customers.json")));

    // Because the folder cannot be moved aside, the save throws; the customers table stays dirty
    // so the record is not dropped, and the folder's content is untouched.
    EXPECT_THROW(saveCustomer(QStringLiteral("Sana")), UserError);
    EXPECT_TRUE(controller->store().dirty.contains(QStringLiteral("customers")));
    EXPECT_EQ(readFile(QStringLiteral("customers.json.json/inside")), "x");
    // Until a copy exists the banner names the file where it is.
    EXPECT_TRUE(unreadableDocumentsNotice(*controller).contains(QDir::toNativeSeparators(filePath(QStringLiteral("customers.json.json")))));
}

TEST_F(DamagedDocuments, RecordsAreNeverMergedAway)
{
    // Six records: two share id "a", two have no id, one id begins with U+FEFF, and one has raw
    // bytes before its "id" member name and a number as value.
    writeFile(QStringLiteral("customers.json.json"),
              "[{\"id\":\"a\",\"name\":\"one\"},{\"id\":\"a\",\"name\":\"two\"},{\"name\":\"three\"},"
              "{\"name\":\"four\"},{\"id\":\"\\uFEFFa\",\"name\":\"five\"},{\"\xEF\xBB\xBFid\":1,\"name\":\"six\"}]");
    runTask(loadStore(controller.get()));
    const Table &customers = *controller->store().findTable(QStringLiteral("customers"));
    // All six load: none is merged into another that shares or lacks an id.
    ASSERT_EQ(customers.size(), 6);
    QStringList ids;
    for (const Record &r : customers)
        ids.append(r.id);
    EXPECT_EQ(ids[0], u"a");
    // The first record without an id gets "null" as its id.
    EXPECT_EQ(ids[2], u"null");
    // The U+FEFF in the id value is kept, so this id differs from "a".
    EXPECT_EQ(ids[4], QString(QChar(0xFEFF)) + QLatin1Char('a'));
    // Whatever ids the load gives, no two records end up with the same one.
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    // A member name with a leading U+FEFF is not "id".
    EXPECT_TRUE(customers.records()[5].values.contains(QString(QChar(0xFEFF)) + QStringLiteral("id")));
    // Although every record loaded, the document is still listed once as unreadable.
    EXPECT_EQ(AppControllerTestAccess::unreadableDocuments(*controller).size(), 1);
}

TEST_F(DamagedDocuments, CountersNeverLagTheNumbersOfStoredRecords)
{
    // The counters document breaks off mid-object, and only DL-0002 is a number under the DL-
    // prefix: DL-x9 has no digits and XX-0040 has another prefix, so the counter comes out as 2.
    writeFile(QStringLiteral("counters.json.json"), R"({"deals":1)"); // cut short
    writeFile(QStringLiteral("deals.json.json"),
              R"([{"id":"d1","number":"DL-0002","price":1},{"id":"d2","number":"DL-x9","price":1},{"id":"d3","number":"XX-0040","price":1}])");
    runTask(loadStore(controller.get()));
    EXPECT_EQ(controller->store().counter(QStringLiteral("deals")), 2);
    EXPECT_TRUE(controller->store().dirty.isEmpty()); // raised in memory only
    // The next number follows the raised counter and is padded to four digits: 2 + 1 gives
    // DL-0003.
    EXPECT_EQ(nextNumber(controller->store(), QStringLiteral("deals"), QStringLiteral("DL-")), u"DL-0003");
}

// Values that numbering could not go on from: they are not read whole, and they never
// raise a counter.
struct BlockingNumberCase {
    const char *name;
    // Store name of the document that gets the damaged bytes.
    const char *document;
    QByteArray bytes;
    const char *next; // the deal number drawn next
};

class BlockingNumber : public DamagedDocuments, public ::testing::WithParamInterface<BlockingNumberCase> {};

TEST_P(BlockingNumber, IsKeptAsideAndRaisesNoCounter)
{
    const BlockingNumberCase &c = GetParam();
    const QString document = QString::fromLatin1(c.document);
    if (document != u"deals.json")
        writeFile(QStringLiteral("deals.json.json"), R"([{"id":"d1","number":"DL-0007","price":1}])");
    writeFile(document + QStringLiteral(".json"), c.bytes);
    runTask(loadStore(controller.get()));
    ASSERT_TRUE(controller->isLoaded());
    ASSERT_EQ(AppControllerTestAccess::unreadableDocuments(*controller).size(), 1);
    EXPECT_EQ(controller->unreadableDocuments()[0].storeName, document);
    EXPECT_FALSE(unreadableDocumentsNotice(*controller).isEmpty());
    const QStringList kept = keptFiles(document + QStringLiteral(".json"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(kept[0]), c.bytes);
    EXPECT_EQ(nextNumber(controller->store(), QStringLiteral("deals"), QStringLiteral("DL-")), QString::fromLatin1(c.next));
    // Both deal records still load when the deals document itself is the one kept aside.
    EXPECT_EQ(recordsOf(controller->store(), QStringLiteral("deals")).size(), document == u"deals.json" ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockingNumber,
    ::testing::Values(
        BlockingNumberCase{"CounterAtTheLargestInteger", "counters.json", R"({"deals":9223372036854775807,"payments":2})", "DL-0008"},
        BlockingNumberCase{"CounterBeyondTheIntegers", "counters.json", R"({"deals":9.3e18})", "DL-0008"},
        BlockingNumberCase{"CounterOfManyDigits", "counters.json", R"({"deals":99999999999999999999})", "DL-0008"},
        BlockingNumberCase{"HugeCounter", "counters.json", R"({"deals":1e30})", "DL-0008"},
        BlockingNumberCase{"HugeNegativeCounter", "counters.json", R"({"deals":-1e30})", "DL-0008"},
        BlockingNumberCase{"NumberOfManyDigits", "deals.json",
                           R"([{"id":"d1","number":"DL-0004"},{"id":"d2","number":"DL-99999999999999999999999"}])", "DL-0005"},
        BlockingNumberCase{"NumberAtTheLargestInteger", "deals.json",
                           R"([{"id":"d2","number":"DL-9223372036854775807"},{"id":"d1","number":"DL-0004"}])", "DL-0005"}),
    [](const auto &info) { return std::string(info.param.name); });

// At the qint64 maximum, drawing throws UserError and leaves the counter where it was.
TEST_F(DamagedDocuments, TheLargestCounterDrawsNoFurtherNumber)
{
    runTask(loadStore(controller.get()));
    controller->store().setCounter(QStringLiteral("deals"), std::numeric_limits<qint64>::max());
    try {
        nextNumber(controller->store(), QStringLiteral("deals"), QStringLiteral("DL-"));
        ADD_FAILURE() << "a number was drawn";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"No new number can be given: the numbering has reached its largest number.");
    }
    EXPECT_EQ(controller->store().counter(QStringLiteral("deals")), std::numeric_limits<qint64>::max());
}

TEST_F(DamagedDocuments, ADocumentThatAlwaysFailsHoldsBackNoOther)
{
    runTask(loadStore(controller.get()));
    // A make of maxDocumentLength characters makes the cars document too large every time it is
    // written.
    controller->store().putRecord(Record(QStringLiteral("cars"), QStringLiteral("huge"),
                                        {{QStringLiteral("make"), QString(maxDocumentLength, QLatin1Char('x'))}}));
    // Each save writes customers but then fails on cars, so the error repeats on every one of the
    // three saves.
    for (const char *name : {"Sana", "Bilal", "Hina"}) {
        try {
            saveCustomer(QString::fromUtf8(name));
            ADD_FAILURE() << "the cars document was written";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().contains(u"cars.json: document too large")) << e.message().toStdString();
        }
    }
    // The text over the limit went to the temporary file only, and that is gone again.
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json.json.tmp")));
    const auto customers = readCollectionRecords(QStringLiteral("customers"), readFile(QStringLiteral("customers.json.json")));
    ASSERT_TRUE(customers.has_value());
    // All three customers reached their document despite every save ending in the cars error.
    EXPECT_EQ(customers->size(), 3);
    // Only cars stays dirty; customers was written and cleared each time.
    EXPECT_EQ(controller->store().dirty.keys(), QStringList{QStringLiteral("cars")});
}

// Runs the readers on a thread with a 1 MiB stack: the 100000-level inputs must be refused without
// needing stack for each level, while a document at exactly maxJsonDepth is still read.
TEST(DeepNesting, IsRefusedWithoutRecursionOnASmallStack)
{
    const QByteArray deep = nested(100000);
    const QByteArray deepObject = QByteArray("{\"x\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + '}';
    // nested adds two levels, so this input is exactly maxJsonDepth deep.
    const QByteArray allowed = nested(maxJsonDepth - 2);
    bool refused = false;
    bool refusedObject = false;
    bool refusedTree = false;
    bool allowedRead = false;
    // A thread with the stack of Windows' main thread.
    QThread *thread = QThread::create([&] {
        refused = !readCollectionRecords(QStringLiteral("cars"), deep).has_value();
        refusedObject = !readObjectDocument(deepObject).has_value();
        refusedTree = !parseJson(deep).has_value();
        allowedRead = readCollectionRecords(QStringLiteral("cars"), allowed).has_value();
    });
    // 1 << 20 is 1048576 bytes, set before start so the thread is created with it.
    thread->setStackSize(1 << 20);
    thread->start();
    // A bounded wait of 30000 ms, so a hang fails the test instead of blocking it.
    ASSERT_TRUE(thread->wait(30000));
    delete thread;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(refusedObject);
    EXPECT_TRUE(refusedTree);
    EXPECT_TRUE(allowedRead);
}

// Both a settings object and a cars collection nested 100000 deep are refused, yet the load
// completes: settings stays empty and both count as unreadable.
TEST_F(DamagedDocuments, DeepNestingInADocumentLeavesItsPartEmpty)
{
    writeFile(QStringLiteral("settings.json.json"), QByteArray("{\"x\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + '}');
    writeFile(QStringLiteral("cars.json.json"), nested(100000));
    runTask(loadStore(controller.get()));
    EXPECT_TRUE(controller->isLoaded());
    EXPECT_TRUE(controller->store().settings().isEmpty());
    EXPECT_EQ(AppControllerTestAccess::unreadableDocuments(*controller).size(), 2);
}
} // namespace
