/*
 * Tests saving and restoring a backup through fake dialogs. backupJson turns the store's settings,
 * counters and tables into JSON, saveBackup writes it to the chosen path, and restoreBackup reads
 * a chosen file, replaces the store and returns a notice. fillStore persists a filled store first,
 * so memory and disk agree before each test acts. The tests cover a byte-for-byte round trip,
 * refused files, the rules for odd entries, staged writes that undo themselves when any document
 * fails, and a size limit checked before writing.
 */
#include "exchange_fixture.h"

#include "exchange/backup.h"
#include "model/accessors.h"
#include "engine/record_operations.h"
#include "support/test_util.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

class BackupTest : public ExchangeTest {
protected:
    void fillStore()
    {
        RecordStore &store = controller->store();
        store.setSettings({{u"business"_s, u"Khan Motors"_s}, {u"decimals"_s, qint64(2)}});
        putRecord(store, Record(u"customers"_s, u"c1"_s, {{u"name"_s, u"Ayesha"_s}, {u"phone"_s, u"0300"_s}}));
        putRecord(store, Record(u"cars"_s, u"k1"_s, {{u"make"_s, u"Honda"_s}, {u"asking"_s, 4500000.0}}));
        (void)nextNumber(store, u"deals"_s, u"DL-"_s);
        // Marking every collection dirty makes persist write each collection's document, so every
        // document is on disk; the deals number drawn above exists only so that a counter appears
        // in the backup.
        for (const CollectionDefinition &c : controller->definition().collections)
            store.dirty.add(c.key);
        runTask(persist(controller.get()));
    }
    // Gives the restore's notice, or an empty string when restoreBackup has no value, as when no
    // file was chosen.
    QString restoreText(const QByteArray &bytes) { return runTask(restoreBackupFile(bytes)).value_or(QString()); }
    QCoro::Task<std::optional<QString>> restoreBackupFile(const QByteArray &bytes)
    {
        writeFile(u"backup.json"_s, bytes);
        dialogs.openPath = path(u"backup.json"_s);
        co_return co_await restoreBackup(dialogs, controller.get());
    }
    // Hand-built files carry this tag so they pass the format check and reach the check each case
    // is aimed at.
    QByteArray tag() const { return "velmora-tarnwell-backup"; }
};

TEST_F(BackupTest, EmptyStoreAndRoundTripByteForByte)
{
    const QByteArray empty = backupJson(*controller);
    // Even an empty store writes every key, with each table as an empty array.
    EXPECT_TRUE(empty.startsWith(R"({"format":"velmora-tarnwell-backup","version":1,"settings":{},"counters":{},"tables":{"cars":[],)"));

    fillStore();
    dialogs.savePath = path(u"saved.json"_s);
    EXPECT_TRUE(runTask(saveBackup(dialogs, controller.get())));
    EXPECT_EQ(dialogs.suggestedName, u"tarnwell-backup-2025-03-05.json"_s);
    const QByteArray saved = readFile(u"saved.json"_s);
    EXPECT_EQ(saved, backupJson(*controller));

    // A record added after saving must be gone after the restore, so restoring replaces the store
    // rather than merging into it.
    putRecord(controller->store(), Record(u"cars"_s, u"k2"_s, {{u"make"_s, u"Extra"_s}}));
    EXPECT_EQ(restoreText(saved), u"Backup restored."_s);
    EXPECT_EQ(backupJson(*controller), saved);
    EXPECT_EQ(dialogs.askedExtensions, QStringList{u"json"_s});
}

TEST_F(BackupTest, RefusalsLeaveTheStoreAsItWas)
{
    fillStore();
    const QByteArray before = backupJson(*controller);
    QByteArray deep = "{\"format\":\"" + tag() + "\",\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // Each case must give its own notice and leave backupJson as it was. A leading byte order mark
    // counts as invalid JSON, and a lone non-ASCII byte in a text counts as invalid UTF-8.
    // Counters at the largest qint64, above it, at 9.3e18 or at -1e30 are refused.
    struct Case {
        QByteArray bytes;
        QString notice;
    } cases[] = {
        {R"({"format":"velmora-other-backup"})", u"This is not a Tarnwell backup file."_s},
        {"[1,2]", u"This is not a Tarnwell backup file."_s},
        {"not json", u"The backup file is not valid JSON."_s},
        {"\xEF\xBB\xBF{\"format\":\"" + tag() + "\"}", u"The backup file is not valid JSON."_s},
        {"{\"format\":\"" + tag() + "\",\"x\":\"\xC3\"}", u"The backup file is not valid UTF-8."_s},
        {"{\"format\":\"" + tag() + R"(","counters":{"deals":"3"}})", u"The counter deals in this backup is not a number."_s},
        // Numbering could not go on from these.
        {"{\"format\":\"" + tag() + R"(","counters":{"deals":9223372036854775807}})",
         u"The counter deals in this backup is beyond the numbering range."_s},
        {"{\"format\":\"" + tag() + R"(","counters":{"deals":18446744073709551615}})",
         u"The counter deals in this backup is beyond the numbering range."_s},
        {"{\"format\":\"" + tag() + R"(","counters":{"deals":9.3e18}})",
         u"The counter deals in this backup is beyond the numbering range."_s},
        {"{\"format\":\"" + tag() + R"(","counters":{"deals":-1e30}})",
         u"The counter deals in this backup is beyond the numbering range."_s},
        {deep, u"The backup file is nested too deeply to be read."_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(restoreText(c.bytes), c.notice) << c.bytes.left(60).toStdString();
        EXPECT_EQ(backupJson(*controller), before);
    }
    // With no file chosen in the open dialog, restoreBackup gives no notice at all.
    dialogs.openPath.reset();
    EXPECT_EQ(runTask(restoreBackup(dialogs, controller.get())), std::nullopt);
}

TEST_F(BackupTest, ReplaceAndKeepRules)
{
    fillStore();
    // Each odd entry tests one rule. Settings given as an array leave the settings empty, 3.7 is
    // kept as 3, and x keeps its -2. The bare 7 in cars is dropped, a car without an id gets
    // "null" as its id, a numeric id becomes text, and the unknown table is not created.
    const QByteArray file = "{\"format\":\"" + tag()
        + R"(","settings":[],"counters":{"deals":3.7,"payments":3.0,"x":-2},"tables":{)"
          R"("cars":[{"id":"a","make":"One"},7,{"make":"NoId"},{"id":"a","make":"Two"},{"id":5,"make":"Num"}],)"
          R"("unknown":[{"id":"u"}]}})";
    EXPECT_EQ(restoreText(file), u"Backup restored."_s);
    const RecordStore &store = controller->store();
    EXPECT_TRUE(store.settings().isEmpty());
    EXPECT_EQ(store.counter(u"deals"_s), 3);
    EXPECT_EQ(store.counter(u"payments"_s), 3);
    EXPECT_EQ(store.counter(u"x"_s), -2);
    const QList<Record> cars = recordsOf(controller->store(), u"cars"_s);
    ASSERT_EQ(cars.size(), 3);
    // The second "a" replaces the first and keeps its place at the front.
    EXPECT_EQ(cars[0].id, u"a"_s);
    EXPECT_EQ(cars[0].value(u"make"), Value(u"Two"_s));
    EXPECT_EQ(cars[1].id, u"null"_s);
    EXPECT_EQ(cars[2].id, u"5"_s);
    // customers is absent from the file, so the restore empties it.
    EXPECT_TRUE(recordsOf(controller->store(), u"customers"_s).isEmpty());
    EXPECT_EQ(store.findTable(u"unknown"_s), nullptr);
    // Written to disk as well: the customers' document is now empty.
    QFile customers(documentPath(u"customers.json"_s));
    ASSERT_TRUE(customers.open(QIODevice::ReadOnly));
    EXPECT_EQ(customers.readAll(), "[]");
    // Nothing of the staging is left for the next start to act on.
    const QDir folder = QFileInfo(customers).absoluteDir();
    // Staged copies end in .restore and the commit marker is restore.commit; a finished restore
    // leaves neither.
    EXPECT_EQ(folder.entryList({u"*.restore"_s, u"restore.commit"_s}, QDir::Files), QStringList());
}

TEST_F(BackupTest, AWriteFailureAtAnyDocumentLeavesTheOldDataWhole)
{
    fillStore();
    const QByteArray before = backupJson(*controller);
    QStringList documents;
    for (const CollectionDefinition &c : controller->definition().collections)
        documents.append(c.key + u".json"_s);
    // Every collection's document plus settings and counters: the set a restore rewrites, and each
    // of these is made to fail in turn.
    documents << u"settings.json"_s << u"counters.json"_s;
    QHash<QString, QByteArray> onDisk;
    for (const QString &d : documents) {
        QFile f(documentPath(d));
        onDisk.insert(d, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    const QByteArray replacement = "{\"format\":\"" + tag() + R"(","tables":{"cars":[{"id":"new","make":"New"}]}})";
    for (const QString &blocked : documents) {
        // A folder with something in it where the staged file goes makes that write fail.
        ASSERT_TRUE(QDir().mkpath(documentPath(blocked) + u".restore/x"_s));
        const QString notice = restoreText(replacement);
        EXPECT_TRUE(notice.contains(u"Your data was not changed."_s)) << notice.toStdString();
        EXPECT_EQ(backupJson(*controller), before) << blocked.toStdString();
        for (const QString &d : documents) {
            QFile f(documentPath(d));
            EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), onDisk.value(d))
                << blocked.toStdString() << " " << d.toStdString();
        }
        // Clearing the block lets the next round fail only at its own document. The marker check
        // shows that the failed round left no marker.
        ASSERT_TRUE(QDir(documentPath(blocked) + u".restore"_s).removeRecursively());
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(documentPath(blocked)).absolutePath() + u"/restore.commit"_s));
    }
    // A document that cannot be renamed into place: the ones renamed before are put back.
    const QString last = documents.last();
    // With a non-empty folder in the document's place, staging succeeds but the final rename fails
    // after the earlier documents were already renamed.
    QFile::remove(documentPath(last));
    ASSERT_TRUE(QDir().mkpath(documentPath(last) + u"/inside"_s));
    EXPECT_TRUE(restoreText(replacement).contains(u"Your data was not changed."_s));
    EXPECT_EQ(backupJson(*controller), before);
    // A failure after the marker was made takes it away again, with the staged files.
    const QDir folder = QFileInfo(documentPath(last)).absoluteDir();
    EXPECT_EQ(folder.entryList({u"*.restore"_s, u"restore.commit"_s}, QDir::Files), QStringList());
    // Skips the last document, which is now a folder, and checks that each earlier one was put
    // back as it was.
    for (qsizetype i = 0; i + 1 < documents.size(); ++i) {
        QFile f(documentPath(documents[i]));
        EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), onDisk.value(documents[i])) << documents[i].toStdString();
    }
}

TEST_F(BackupTest, ADocumentOverTheLimitIsRefusedBeforeWriting)
{
    fillStore();
    const QByteArray before = backupJson(*controller);
    QByteArray big = "{\"format\":\"" + tag() + R"(","tables":{"cars":[)";
    const QByteArray notes(1000, 'n');
    // 9,000 cars with 1,000-byte notes make about 9 MB of cars, past the 8 MB a document may hold.
    for (int i = 0; i < 9000; ++i)
        big += (i ? "," : "") + QByteArray(R"({"id":"k)") + QByteArray::number(i) + R"(","notes":")" + notes + "\"}";
    big += "]}}";
    EXPECT_EQ(restoreText(big), u"This backup cannot be restored: its cars would be larger than 8 MB. Your data was not changed."_s);
    EXPECT_EQ(backupJson(*controller), before);
}
