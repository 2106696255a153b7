// Folders and files left by other programs, by hand or by an older build: the program starts,
// tells the user which file it kept, and loses no record it said it saved.

#include "engine/app_controller.h"
#include "store/collection_reader.h"
#include "store/load_store.h"
#include "engine/record_operations.h"
#include "store/store_fixture.h"
#include "support/child_run.h"
#include "support/test_util.h"
#include "sync/sync_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Taking the record by value puts a copy in the coroutine frame, so it stays alive while
// saveRecord is awaited.
QCoro::Task<> saveCopy(AppController *controller, Record record)
{
    co_await saveRecord(controller, record);
}

// filePath and writeFile are made public because the case lambdas receive a HostileFolder
// reference and call them from outside the class.
class HostileFolder : public StoreTest {
public:
    // For the table's cases.
    using StoreTest::filePath;
    using StoreTest::writeFile;

protected:
    // A start as the program makes it: the store, then the sync state.
    void start()
    {
        // Each start makes a fresh controller, so only what is in the folder carries over from one
        // start to the next.
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), storeTestDefinition());
        runTask(startAppController(controller.get()));
        ASSERT_TRUE(controller->isLoaded());
    }
    void saveCustomer(const QString &name)
    {
        Record customer(QStringLiteral("customers"), newRecordId(controller->store()), {{QStringLiteral("name"), name}});
        runTask(saveCopy(controller.get(), customer));
    }
    QStringList customerNames() const
    {
        QStringList names;
        if (const Table *t = controller->store().findTable(QStringLiteral("customers")))
            for (const Record &r : *t)
                names.append(r.value(u"name").text());
        return names;
    }
    QStringList keptFiles(const QString &file) const
    {
        // QDir::System also lists links and special files, so a kept entry that is not a regular
        // file still counts.
        return QDir(folderPath()).entryList({file + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::System);
    }
    // The banner names the one kept copy of the file, or is empty.
    void expectBanner(const QString &file) const
    {
        const QString notice = unreadableDocumentsNotice(*controller);
        if (file.isEmpty()) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
            return;
        }
        const QStringList kept = keptFiles(file);
        // Exactly one kept copy: a second start must not keep the same file again.
        ASSERT_EQ(kept.size(), 1) << file.toStdString();
        EXPECT_EQ(notice, QStringLiteral("Some stored records could not be read. The file was kept as %1.")
                              .arg(QDir::toNativeSeparators(filePath(kept[0]))));
    }

public:
    // A commit marker naming the staged files and what they hold.
    QByteArray markerFor(const QList<std::pair<QString, QByteArray>> &staged) const
    {
        // Builds {"staged":[{"file":...,"size":...,"sha256":...},...]} from the bytes given, not
        // from the disk, so a test can state bytes that differ from the staged files;
        // markerFor({{"a","[]"}}) gives size 2 and the hex SHA-256 of "[]".
        QByteArray text = R"({"staged":[)";
        for (qsizetype i = 0; i < staged.size(); ++i)
            text += (i ? "," : "") + QByteArray(R"({"file":")") + staged[i].first.toLatin1() + R"(","size":)"
                    + QByteArray::number(staged[i].second.size()) + R"(,"sha256":")"
                    + QCryptographicHash::hash(staged[i].second, QCryptographicHash::Sha256).toHex() + "\"}";
        return text + "]}";
    }
};

#ifdef Q_OS_UNIX
struct HostileCase {
    const char *name;
    // Receives the fixture and the path of a folder outside the data folder, for links that point
    // out of it.
    std::function<void(HostileFolder &, const QString &outside)> make;
    const char *keptFile; // the file the banner names; empty when none
};

class HostileFiles : public HostileFolder, public ::testing::WithParamInterface<HostileCase> {};

// A sync state whose adopt member is nested 100000 arrays deep.
QByteArray deepSyncState()
{
    return QByteArray(R"({"on":true,"adopt":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + '}';
}

void link(const QString &target, const QString &at)
{
    // QFile::link makes a symbolic link on Unix; the ASSERT returns only from this helper, so a
    // failed link is reported but the case continues.
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

// Each case leaves something in a folder that holds a saved record, then the program starts,
// saves once more and starts again: the banner names what was kept (once), and both saves
// are there at the end.
TEST_P(HostileFiles, StartAndSaveLoseNothing)
{
    // Removed with its content when the test ends.
    const QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    start();
    saveCustomer(QStringLiteral("Ayesha"));

    GetParam().make(*this, outside.path());
    const QString kept = QString::fromUtf8(GetParam().keptFile);
    // Read before the restart, so the later comparison shows that the kept copy holds the very
    // bytes that were left.
    const QByteArray keptBytes = kept.isEmpty() ? QByteArray() : readFile(kept);
    // This start meets the damaged folder; the customer saved before must still load.
    start();
    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Ayesha")});
    expectBanner(kept);
    // The save after a damaged start must also survive the next start.
    saveCustomer(QStringLiteral("Bilal"));

    start();
    EXPECT_EQ(customerNames(), (QStringList{QStringLiteral("Ayesha"), QStringLiteral("Bilal")}));
    expectBanner(kept);
    if (!kept.isEmpty()) {
        // The second start and save do not replace or alter the kept copy.
        EXPECT_EQ(readFile(keptFiles(kept).value(0)), keptBytes);
    }
    // Nothing outside the folder was written through a link.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("file")});
    // 4 is the length of "keep", and of "[  ]" in the case that rewrites the file, so any write
    // through a link would change either the listing or this size.
    EXPECT_EQ(QFile(outside.path() + QStringLiteral("/file")).size(), 4);
    EXPECT_FALSE(fileExists(QStringLiteral("customers.json.json.tmp")));
    // No restore marker or staged ".restore" file is left once the program has started.
    EXPECT_FALSE(fileExists(QStringLiteral("restore.commit")));
    EXPECT_TRUE(QDir(folderPath()).entryList({QStringLiteral("*.restore")}, QDir::AllEntries | QDir::System).isEmpty());
}

void outsideFile(const QString &outside)
{
    // Puts a file of known content outside the data folder, to detect writes that follow a link.
    QFile f(outside + QStringLiteral("/file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
}

using H = HostileFolder;
// The temporary name a customers save writes to before replacing the document.
const QString tmp = QStringLiteral("customers.json.json.tmp");
const QString stagedCustomers = QStringLiteral("customers.json.json.restore");

// In the temporary-name cases the leftover entry must neither stop the save nor be kept; in every
// marker case the restored records never appear, since customerNames stays Ayesha and then Ayesha
// and Bilal.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFiles,
    ::testing::Values(
        HostileCase{"SyncStateNestedDeep", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(QStringLiteral("sync-state.json.json"), deepSyncState());
                    }, "sync-state.json.json"},
        HostileCase{"SyncStateNotJson", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(QStringLiteral("sync-state.json.json"), "on: yes");
                    }, "sync-state.json.json"},
        HostileCase{"SyncStateNotAnObject", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(QStringLiteral("sync-state.json.json"), R"([{"on":true}])");
                    }, "sync-state.json.json"},
        HostileCase{"SyncStateOverTheLimit", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(QStringLiteral("sync-state.json.json"),
                                    R"({"error":")" + QByteArray(maxDocumentLength, 'x') + R"("})");
                    }, "sync-state.json.json"},
        HostileCase{"TemporaryNameDanglingLink", [](H &h, const QString &o) {
                        outsideFile(o);
                        link(o + QStringLiteral("/absent"), h.filePath(tmp));
                    }, ""},
        HostileCase{"TemporaryNameLinkToFolder", [](H &h, const QString &o) {
                        outsideFile(o);
                        link(o, h.filePath(tmp));
                    }, ""},
        HostileCase{"TemporaryNameLinkToFile", [](H &h, const QString &o) {
                        outsideFile(o);
                        link(o + QStringLiteral("/file"), h.filePath(tmp));
                    }, ""},
        HostileCase{"TemporaryNameEmptyFolder", [](H &h, const QString &o) {
                        outsideFile(o);
                        ASSERT_TRUE(QDir().mkpath(h.filePath(tmp)));
                    }, ""},
        HostileCase{"TemporaryNamePipe", [](H &h, const QString &o) {
                        outsideFile(o);
                        // A named pipe at the temporary name; opening it for writing could block
                        // with no reader.
                        ASSERT_EQ(::mkfifo(QFile::encodeName(h.filePath(tmp)).constData(), 0600), 0);
                    }, ""},
        HostileCase{"DocumentOverTheLimit", [](H &h, const QString &o) {
                        outsideFile(o);
                        QFile f(h.filePath(QStringLiteral("cars.json.json")));
                        // resize makes a file one byte over the limit without writing its zero
                        // bytes.
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(maxDocumentLength) + 1));
                    }, "cars.json.json"},
        HostileCase{"MarkerWithAStagedFileMissing", [](H &h, const QString &o) {
                        outsideFile(o);
                        const QByteArray cars = R"([{"id":"r","make":"Restored"}])";
                        h.writeFile(QStringLiteral("cars.json.json.restore"), cars);
                        // The marker names two staged files, but only the cars one exists.
                        h.writeFile(QStringLiteral("restore.commit"),
                                    h.markerFor({{QStringLiteral("cars.json.json.restore"), cars},
                                                 {stagedCustomers, R"([{"id":"r","name":"Restored"}])"}}));
                    }, ""},
        HostileCase{"MarkerWithOtherBytesStaged", [](H &h, const QString &o) {
                        outsideFile(o);
                        // The staged bytes differ from the bytes whose size and hash the marker
                        // records.
                        h.writeFile(stagedCustomers, R"([{"id":"r","name":"Other"}])");
                        h.writeFile(QStringLiteral("restore.commit"),
                                    h.markerFor({{stagedCustomers, R"([{"id":"r","name":"Restored"}])"}}));
                    }, ""},
        HostileCase{"MarkerNamingOtherFiles", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(stagedCustomers, "[]");
                        // The second entry names a file outside the data folder.
                        h.writeFile(QStringLiteral("restore.commit"),
                                    h.markerFor({{stagedCustomers, "[]"}, {QStringLiteral("../file"), "keep"}}));
                    }, ""},
        HostileCase{"MarkerThatIsNotOne", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(stagedCustomers, "[]");
                        // The marker is not JSON.
                        h.writeFile(QStringLiteral("restore.commit"), "commit");
                    }, ""},
        HostileCase{"OlderMarkerWithStagedTextThatIsNotJson", [](H &h, const QString &o) {
                        outsideFile(o);
                        h.writeFile(stagedCustomers, "customers");
                        // An empty marker, with staged customers text that is not JSON.
                        h.writeFile(QStringLiteral("restore.commit"), "");
                    }, ""},
        HostileCase{"OlderMarkerWithTheWrongKindStaged", [](H &h, const QString &o) {
                        outsideFile(o);
                        // The staged customers document is an object, not a list of records.
                        h.writeFile(stagedCustomers, R"({"id":"r","name":"Restored"})");
                        h.writeFile(QStringLiteral("restore.commit"), "");
                    }, ""},
        HostileCase{"OlderMarkerWithALinkStaged", [](H &h, const QString &o) {
                        outsideFile(o);
                        // A link to a file that happens to read as a list of records.
                        QFile records(o + QStringLiteral("/file"));
                        ASSERT_TRUE(records.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        // Four bytes, so the size check on the outside file still holds.
                        records.write("[  ]");
                        records.close();
                        link(o + QStringLiteral("/file"), h.filePath(stagedCustomers));
                        // A second staged name links to a system file outside the folder.
                        link(QStringLiteral("/etc/passwd"), h.filePath(QStringLiteral("settings.json.json.restore")));
                        h.writeFile(QStringLiteral("restore.commit"), "");
                    }, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostileFolder, AStateWithACursorBeyondTheRangeTakesTheNearestEnd)
{
    // A cursor above the qint64 range and a -1e30 last value are clamped to the nearest end
    // without the document being counted as unreadable, so no banner appears.
    writeFile(QStringLiteral("sync-state.json.json"), R"({"cursor":18446744073709551615,"last":-1e30})");
    start();
    const SyncState &state = createSyncService(controller.get()).state();
    EXPECT_EQ(state.cursor, std::numeric_limits<qint64>::max());
    EXPECT_EQ(state.last, std::numeric_limits<qint64>::min());
    expectBanner({});
}

// Whatever mode an older build, the user or a failed start left, what the program writes
// is its owner's alone, and so is the folder; a replacement never takes the old mode.
TEST_F(HostileFolder, WrittenDocumentsAndTheFolderAreTheOwnersAlone)
{
    start();
    saveCustomer(QStringLiteral("Ayesha"));
    const QByteArray path = QFile::encodeName(filePath(QStringLiteral("customers.json.json")));
    // Returns the permission bits, such as 0600, or -1 when stat fails.
    const auto mode = [](const QByteArray &p) {
        struct stat st;
        return ::stat(p.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QByteArray folder = QFile::encodeName(folderPath());
    // Each round starts from another mode on the document and 0755 on the folder, then checks that
    // one save brings them to 0600 and 0700.
    for (const int before : {0000, 0200, 0400, 0644, 0666, 0755}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        ASSERT_EQ(::chmod(path.constData(), before), 0);
        start();
        // Only the owner's reading counts; as root every file can be read.
        const bool readable = ::geteuid() == 0 || (before & 0400);
        expectBanner(readable ? QString() : QStringLiteral("customers.json.json"));
        saveCustomer(QStringLiteral("Bilal %1").arg(before));
        EXPECT_EQ(mode(path), 0600);
        EXPECT_EQ(mode(folder), 0700);
        // Removes this round's kept copy so the next round's banner check finds exactly one.
        for (const QString &kept : keptFiles(QStringLiteral("customers.json.json")))
            QFile::remove(filePath(kept));
    }
    start();
    if (::geteuid() == 0) {
        // As root every round reads the document, so Ayesha plus six Bilal saves make 7.
        EXPECT_EQ(customerNames().size(), 7);
    }
}

// A sparse file of 20 GiB where a document belongs is neither read nor copied: it is kept
// under another name of the same file, and recognised as kept at the next start.
TEST_F(HostileFolder, AHugeDocumentIsKeptWithoutBeingRead)
{
    // The test runs its body again in a child process through expectPassesInChild, with 300 passed
    // as its limit.
    if (!inTestChild()) {
        expectPassesInChild(300);
        return;
    }
    start();
    saveCustomer(QStringLiteral("Ayesha"));
    {
        QFile huge(filePath(QStringLiteral("cars.json.json")));
        // 20 << 30 is 21474836480 bytes; resize sets the size without writing data.
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(20) << 30));
    }
    // Two rounds: the first keeps the huge file aside, the second must leave it as it is and add
    // no second copy.
    for (int i = 0; i < 2; ++i) {
        start();
        expectBanner(QStringLiteral("cars.json.json"));
        saveCustomer(QStringLiteral("Bilal %1").arg(i));
    }
    EXPECT_EQ(customerNames().size(), 3);
    // The kept copy still has the full size, so it was moved under its new name rather than copied
    // or cut.
    EXPECT_EQ(QFileInfo(filePath(keptFiles(QStringLiteral("cars.json.json")).value(0))).size(), qint64(20) << 30);
    reportPeakToParent();
}
#endif

// A restore whose run ended between its renames: the marker names every staged file, those
// already renamed are recognised in place, and the rest are rolled forward.
TEST_F(HostileFolder, ARestoreStoppedBetweenItsRenamesIsCompleted)
{
    // cars already holds its staged bytes in place, while customers still holds old records beside
    // its ".restore" file; the marker lists both.
    const QByteArray cars = R"([{"id":"r1","make":"Restored"}])";
    const QByteArray customers = R"([{"id":"r2","name":"Restored"}])";
    writeFile(QStringLiteral("cars.json.json"), cars); // renamed before the end
    writeFile(QStringLiteral("customers.json.json"), R"([{"id":"c","name":"Old"}])");
    writeFile(QStringLiteral("customers.json.json.restore"), customers);
    writeFile(QStringLiteral("restore.commit"), markerFor({{QStringLiteral("cars.json.json.restore"), cars},
                                                           {QStringLiteral("customers.json.json.restore"), customers}}));
    start();
    // The start rolls customers forward to the staged records and leaves cars as it was.
    EXPECT_EQ(customerNames(), QStringList{QStringLiteral("Restored")});
    EXPECT_EQ(readFile(QStringLiteral("cars.json.json")), cars);
    EXPECT_FALSE(fileExists(QStringLiteral("restore.commit")));
    EXPECT_FALSE(fileExists(QStringLiteral("customers.json.json.restore")));
}
} // namespace
