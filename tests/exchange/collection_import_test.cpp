/*
 * Tests importing CSV text into the dealership's collections through the fixture's controller, and
 * checks the stored records, the outcome and the JSON document on disk. Each test builds CSV text
 * and parses it with readImportTable. The table goes to importRows, and runTask drives that to
 * completion, so a UserError escapes to the test. The tests cover header matching and value
 * conversion, references found by title, numbering from a counter, skipped rows, the document size
 * limit, import through the fake dialogs, cancellation, and imports that create nothing.
 */
#include "exchange_fixture.h"

#include "exchange/collection_import.h"
#include "model/accessors.h"
#include "engine/record_operations.h"
#include "support/test_util.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
// Encodes the text as UTF-8 and reads it under a .csv file name, so decoding, delimiter detection
// and the file limits apply as they would to a real file.
ImportTable tableOf(const QString &csv)
{
    return readImportTable(csv.toUtf8(), u"import.csv"_s);
}
} // namespace

class CollectionImportTest : public ExchangeTest {
protected:
    // Any error raised by the import escapes through runTask as an exception, which the refusal
    // and cancellation tests catch.
    ImportOutcome import(const QString &collection, const QString &csv)
    {
        return runTask(importRows(controller.get(), collection, tableOf(csv)));
    }
    QList<Record> records(const QString &collection) { return recordsOf(controller->store(), collection); }
};

// Headers match regardless of case and punctuation: MAKE finds make, and both "model_/ variant"
// and "model" match the model field.
TEST_F(CollectionImportTest, MatchesColumnsAndConvertsCars)
{
    const ImportOutcome outcome = import(
        u"cars"_s, u"Listing title,MAKE,model_/ variant,Model year,asking price,Date in stock,Fuel,Mileage (km),model\n"
                   "Honda Civic,Honda,Civic,2019,\"Rs 4,500,000\",05/02/2024,Hybrid,lots,Oriel\n"
                   "Suzuki Alto,Suzuki,Alto,2020,900000,not a date,,,\n"_s);
    // Values that fail to convert still produce no message: the unreadable mileage and the bad
    // date are both silent.
    EXPECT_EQ(outcome.count, 2);
    EXPECT_TRUE(outcome.messages.isEmpty());
    const QList<Record> cars = records(u"cars"_s);
    ASSERT_EQ(cars.size(), 2);
    EXPECT_EQ(cars[0].value(u"make"), Value(u"Honda"_s));
    EXPECT_EQ(cars[0].value(u"model"), Value(u"Civic"_s)); // the leftmost of two matching headers
    // The quoted cell keeps its commas, and the currency text and group separators are dropped to
    // give 4500000.0.
    EXPECT_EQ(cars[0].value(u"asking"), Value(4500000.0));
    // 05/02/2024 is read day first, so it becomes 5 February, not 2 May.
    EXPECT_EQ(cars[0].value(u"bought"), Value(u"2024-02-05"_s));
    // "lots" does not convert, so mileage gets the integer 0 rather than being left out.
    EXPECT_EQ(cars[0].value(u"mileage"), Value(qint64(0)));
    EXPECT_EQ(cars[1].value(u"bought"), Value(u"2025-03-05"_s)); // the default stays
    // The empty Fuel cell leaves the field's default in place. The kept bought date above equals
    // the fixture's fixed today.
    EXPECT_EQ(cars[1].value(u"fuel"), Value(u"Petrol"_s));
    // Persisted once, with the records.
    EXPECT_TRUE(controller->store().dirty.isEmpty());
    // The collection's document lands under the data root as cars.json.
    QFile file(documentPath(u"cars.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Civic"));
}

// The two customers "Ayesha Khan" and "ayesha khan" have titles that differ only in case, so a
// title lookup has two candidates.
TEST_F(CollectionImportTest, ReferencesByTitleNumberingAndSkippedRows)
{
    import(u"customers"_s, u"Name\nAyesha Khan\nBilal\nayesha khan\n"_s);
    import(u"cars"_s, u"Listing title,Make,Model,Model year,Asking price\nHonda Civic,Honda,Civic,2019,1\n"_s);
    const QList<Record> customers = records(u"customers"_s);
    const Record car = records(u"cars"_s).first();
    const QString carTitle = recordTitle(*controller, &car);
    // With the deals counter at 6, the next number handed out is 7, which the assertions expect as
    // DL-0007.
    controller->store().setCounter(u"deals"_s, 6);

    const ImportOutcome outcome = import(
        u"deals"_s, u"Number,Car,Customer,Sale price\n"
                    "DL-9999,"_s + carTitle.toUpper() + u",AYESHA KHAN,100\n"_s
            + u"x,"_s + carTitle + u",nobody,200\n"_s
            + u"y,"_s + carTitle + u",Bilal,300\n"_s);
    // Of the three rows, "nobody" matches no customer title, so that row is skipped and reported
    // as a missing required value rather than an unknown reference.
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(outcome.messages, QStringList{u"Skipped a row with a missing required value."_s});
    const QList<Record> deals = records(u"deals"_s);
    ASSERT_EQ(deals.size(), 2);
    EXPECT_EQ(deals[0].value(u"customer"), Value(customers[0].id)); // the first of two equal titles
    EXPECT_EQ(deals[0].value(u"car"), Value(car.id));
    // The Number column's DL-9999 is ignored, and the counter supplies the number instead.
    EXPECT_EQ(deals[0].value(u"number"), Value(u"DL-0007"_s));
    // The skipped row took no number, so the third CSV row gets 8, not 9.
    EXPECT_EQ(deals[1].value(u"number"), Value(u"DL-0008"_s));
    EXPECT_EQ(deals[1].value(u"customer"), Value(customers[1].id));

    const CollectionDefinition &dealsDefinition = collectionDefinitionOf(controller->definition(), u"deals");
    // Given two identical messages, importNotice prints the message once after the count.
    EXPECT_EQ(importNotice(dealsDefinition, {2, {outcome.messages[0], outcome.messages[0]}}),
              u"Imported 2 deals. Skipped a row with a missing required value."_s);
}

// At 15,000 rows of about 700 bytes, the data is roughly 10 MB, past the 8 MB document limit, so
// the whole import is refused up front.
TEST_F(CollectionImportTest, RefusesWhatWouldPassTheDocumentLimitBeforeStoringOrNumbering)
{
    // Rows of about 700 bytes: some 12,000 fit in one document.
    const QString notes = QString(600, u'n');
    QString csv = u"Listing title,Make,Model,Model year,Asking price,Condition and features\n"_s;
    for (int i = 0; i < 15000; ++i)
        csv += u"Honda Civic,Honda,Civic,2019,100,"_s + notes + u'\n';
    // Snapshotting the id sequence proves the refusal happens before any record id is drawn.
    const qint64 sequence = controller->store().idSequence;
    try {
        import(u"cars"_s, csv);
        FAIL() << "imported";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"larger than 8 MB"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"only 1"_s)) << e.message().toStdString();
    }
    EXPECT_TRUE(records(u"cars"_s).isEmpty());
    EXPECT_TRUE(controller->store().dirty.isEmpty());
    EXPECT_EQ(controller->store().idSequence, sequence);
    EXPECT_FALSE(QFile::exists(documentPath(u"cars.json"_s)));
}

// importFromFile returns the notice on success, the error text on failure, and nullopt when the
// dialog is cancelled.
TEST_F(CollectionImportTest, FromFileShowsTheOutcomeOrTheFailure)
{
    dialogs.openPath = path(u"stock.csv"_s);
    // The second data row has no title or make, so it is skipped and only the Civic is imported.
    writeFile(u"stock.csv"_s, "Listing title,Make,Model,Model year,Asking price\nHonda Civic,Honda,Civic,2019,1\n,,Alto,2020,2\n");
    EXPECT_EQ(runTask(importFromFile(dialogs, controller.get(), u"cars"_s)),
              u"Imported 1 stock. Skipped a row with a missing required value."_s);
    EXPECT_EQ(dialogs.askedExtensions, (QStringList{u"csv"_s, u"tsv"_s, u"txt"_s, u"xlsx"_s}));

    writeFile(u"stock.csv"_s, "Make\n");
    EXPECT_EQ(runTask(importFromFile(dialogs, controller.get(), u"cars"_s)),
              u"The file needs a header row and at least one data row."_s);
    // This file is one byte over maxImportFileBytes, which is refused before any parsing.
    writeFile(u"stock.csv"_s, QByteArray(maxImportFileBytes + 1, 'x'));
    EXPECT_EQ(runTask(importFromFile(dialogs, controller.get(), u"cars"_s)), u"The file is larger than 15 MB."_s);

    // An empty openPath makes the fake dialog report cancellation.
    dialogs.openPath.reset();
    EXPECT_EQ(runTask(importFromFile(dialogs, controller.get(), u"cars"_s)), std::nullopt);
    // Neither the failed imports nor the cancelled one stored anything, so only the first Civic
    // remains.
    EXPECT_EQ(records(u"cars"_s).size(), 1);
}

TEST_F(CollectionImportTest, CancelledBeforeAnythingIsStored)
{
    // The flag is already set before the task starts, so the import stops before storing any row.
    auto cancelled = std::make_shared<std::atomic_bool>(true);
    try {
        runTask(importRows(controller.get(), u"customers"_s, tableOf(u"Name\nAyesha\n"_s), cancelled));
        FAIL() << "imported";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"Import cancelled. Nothing was imported."_s);
    }
    EXPECT_TRUE(records(u"customers"_s).isEmpty());
    EXPECT_TRUE(controller->store().dirty.isEmpty());
}

// "someday" does not convert, and because the followup field has no default, the key is omitted
// from the record rather than stored as null.
TEST_F(CollectionImportTest, ADateThatDoesNotConvertLeavesAFieldWithoutDefaultOut)
{
    const ImportOutcome outcome =
        import(u"leads"_s, u"Name,Phone,Next follow-up\nSana,0300 1234567,someday\nHina,0301 1234567,05/03/2025\n"_s);
    EXPECT_EQ(outcome.count, 2);
    const QList<Record> leads = records(u"leads"_s);
    ASSERT_EQ(leads.size(), 2);
    EXPECT_FALSE(leads[0].values.contains(u"followup"));
    EXPECT_EQ(leads[1].value(u"followup"), Value(u"2025-03-05"_s));
    QFile file(documentPath(u"leads.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Searching the saved JSON for "null" confirms that the omitted field is not written as null.
    EXPECT_FALSE(file.readAll().contains("null"));
}

// Each row lacks a different required value, which gives two separate skip messages and zero
// records.
TEST_F(CollectionImportTest, AnImportThatCreatesNoRecordWritesNothing)
{
    // Every row lacks a required value.
    const ImportOutcome outcome = import(u"leads"_s, u"Name,Phone\n,0300 1234567\nSana,\n"_s);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(outcome.messages.size(), 2);
    EXPECT_TRUE(controller->store().dirty.isEmpty());
    // With no record created, no document is written at all.
    EXPECT_FALSE(QFile::exists(documentPath(u"leads.json"_s)));
}
