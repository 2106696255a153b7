/*
 * Checks the data folder layer that every store document passes through: which store names are
 * accepted, where a document lands on disk (the store name with ".json" appended again), the file
 * and folder modes on Unix, the byte limit on write and read, replacement through a ".tmp" file,
 * and which bytes read back as text or as JSON. Each test makes a DataFolder for "storetest" and
 * drives the async calls with runTask, while the fixture's readFile, writeFile and filePath look
 * at the same folder directly, so the tests can compare what the layer wrote with the bytes on
 * disk.
 */
#include "store/data_folder.h"
#include "store/json_document.h"
#include "store/store_fixture.h"
#include "support/test_util.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
struct NameCase {
    const char *name;
    bool accepted;
};

// gtest calls this to show a parameter; quoting the name makes the empty and trailing-newline
// cases visible.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class StoreName : public ::testing::TestWithParam<NameCase> {};

// An accepted name comes back unchanged; a refused one throws std::invalid_argument whose message
// holds both "(name)" and the name itself.
TEST_P(StoreName, FollowsTheRule)
{
    const QString name = QString::fromUtf8(GetParam().name);
    if (GetParam().accepted) {
        EXPECT_EQ(checkStoreName(name), name);
    } else {
        try {
            checkStoreName(name);
            FAIL() << "accepted " << GetParam().name;
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find("(name)"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(name.toStdString()), std::string::npos);
        }
    }
}

// The 64-character name is accepted and the 65-character one refused; capitals, "..", a leading
// dot or hyphen, the empty name, a slash, a space and a trailing newline are refused, while
// digits, underscore, hyphen and single dots pass.
INSTANTIATE_TEST_SUITE_P(
    Names, StoreName,
    ::testing::Values(NameCase{"sync-state.json", true}, NameCase{"cars.json", true}, NameCase{"0_a-b.c", true},
                      NameCase{"a234567890123456789012345678901234567890123456789012345678901234", true},
                      NameCase{"a2345678901234567890123456789012345678901234567890123456789012345", false},
                      NameCase{"Cars.json", false}, NameCase{"cars..json", false}, NameCase{".cars", false},
                      NameCase{"-cars", false}, NameCase{"", false}, NameCase{"cars/../x", false},
                      NameCase{"cars json", false}, NameCase{"cars.json\n", false}));

using DataFolderTest = StoreTest;

#ifdef Q_OS_UNIX
// Group and others may hold no bit on the folder or a new document, and the document has both
// owner read and write; the owner execute bit is outside the mask and not checked.
TEST_F(DataFolderTest, OnlyItsOwnerCanReadTheFolderAndNewDocuments)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[]")));
    EXPECT_EQ(QFile::permissions(folderPath()) & others, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(filePath(QStringLiteral("cars.json.json"))) & (owner | others), owner);

    // A replacement never takes the mode of the document before it.
    ASSERT_TRUE(QFile::setPermissions(filePath(QStringLiteral("cars.json.json")), owner | QFileDevice::ReadGroup));
    runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[{}]")));
    // After the old file was given group read, the replacement still has the owner bits alone.
    EXPECT_EQ(QFile::permissions(filePath(QStringLiteral("cars.json.json"))) & (owner | others), owner);
}
#endif

TEST_F(DataFolderTest, WritesUnderTheDoubledNameAndReadsBack)
{
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    // writeDocument stores the text as UTF-8, so ü lands as its two bytes; no file is made under
    // the bare store name and no ".tmp" is left.
    runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[{\"id\":\"a\",\"make\":\"Mehran ü\"}]")));
    EXPECT_EQ(readFile(QStringLiteral("cars.json.json")), QByteArray("[{\"id\":\"a\",\"make\":\"Mehran \xC3\xBC\"}]"));
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json")));
    EXPECT_FALSE(fileExists(QStringLiteral("cars.json.json.tmp")));
    EXPECT_EQ(runTask(readDocumentText(folder, QStringLiteral("cars.json"))),
              QStringLiteral("[{\"id\":\"a\",\"make\":\"Mehran ü\"}]"));
    // The first use stores the resolved path in cachedDirectory.
    EXPECT_EQ(folder.cachedDirectory, folderPath());

    // Once cached, the folder is not made again.
    ASSERT_TRUE(QDir(folderPath()).removeRecursively());
    // dataDirectory returns the cached path without making the removed folder again.
    EXPECT_EQ(runTask(dataDirectory(folder)), folderPath());
    EXPECT_FALSE(QDir(folderPath()).exists());
}

TEST_F(DataFolderTest, SizeLimitIsExactOnWriteAndRead)
{
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    // Two quotes plus maxDocumentLength - 2 letters make a JSON string of exactly
    // maxDocumentLength bytes, which must both write and read.
    const QByteArray full = "\"" + QByteArray(maxDocumentLength - 2, 'x') + "\"";
    runTask(writeDocumentBytes(folder, QStringLiteral("big.json"), full));
    EXPECT_EQ(runTask(readDocumentBytes(folder, QStringLiteral("big.json")))->size(), maxDocumentLength);
    ASSERT_TRUE(runTask(readJsonDocument(folder, QStringLiteral("big.json"))).has_value());

    // One byte more, counted in UTF-8: two-byte characters.
    const QString tooLong = QString(maxDocumentLength / 2, QChar(0xE9)) + QLatin1Char('x');
    try {
        runTask(writeDocument(folder, QStringLiteral("big.json"), tooLong));
        FAIL() << "an oversized document was written";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "document too large");
    }
    // The refused write leaves the earlier document exactly as it was.
    EXPECT_EQ(readFile(QStringLiteral("big.json.json")), full);

    // One trailing space makes maxDocumentLength + 1 bytes, which reads as absent even though JSON
    // would allow the space.
    writeFile(QStringLiteral("big.json.json"), full + ' ');
    EXPECT_FALSE(runTask(readDocumentText(folder, QStringLiteral("big.json"))).has_value());
}

TEST_F(DataFolderTest, FailedWriteLeavesTheOldDocumentAndLaterWriteReplacesStaleTmp)
{
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[1]")));
    // blockWrites makes the replacement fail, and the document keeps "[1]".
    blockWrites(QStringLiteral("cars.json.json"));
    EXPECT_THROW(runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[2]"))), std::runtime_error);
    EXPECT_EQ(readFile(QStringLiteral("cars.json.json")), "[1]");

    unblockWrites(QStringLiteral("cars.json.json"));
    // A leftover ".tmp" longer than the new text: the write must replace it whole, or its tail
    // would end up in the document.
    writeFile(QStringLiteral("cars.json.json.tmp"), "left over from a crash, longer than the new text");
    runTask(writeDocument(folder, QStringLiteral("cars.json"), QStringLiteral("[3]")));
    EXPECT_EQ(readFile(QStringLiteral("cars.json.json")), "[3]");
    // Writing goes through the same name rule as checkStoreName, so a capital letter throws.
    EXPECT_THROW(runTask(writeDocument(folder, QStringLiteral("Cars.json"), QStringLiteral("[]"))),
                 std::invalid_argument);
}

struct ReadCase {
    const char *what;
    QByteArray bytes;
    bool text;  // readDocumentText gives text
    bool json;  // readJsonDocument gives JSON
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.what;
}

class DocumentRead : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

// Text comes back only for strict UTF-8, and then with the exact bytes; JSON additionally needs
// one complete value with nothing around it, so the empty file, cut JSON, trailing text and a
// leading byte-order mark are text but not JSON.
TEST_P(DocumentRead, AbsentUnlessStrictUtf8Json)
{
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    writeFile(QStringLiteral("doc.json.json"), GetParam().bytes);
    const auto text = runTask(readDocumentText(folder, QStringLiteral("doc.json")));
    EXPECT_EQ(text.has_value(), GetParam().text);
    if (text) {
        EXPECT_EQ(text->toUtf8(), GetParam().bytes);
    }
    EXPECT_EQ(runTask(readJsonDocument(folder, QStringLiteral("doc.json"))).has_value(), GetParam().json);
}

// Each case past the byte-order mark holds a byte sequence that strict UTF-8 refuses, so neither
// text nor JSON comes back even where the JSON around it is well formed.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DocumentRead,
    ::testing::Values(ReadCase{"plain", "{\"a\":\"\xC3\xBC\"}", true, true},
                      ReadCase{"empty", "", true, false},
                      ReadCase{"malformed JSON", "{\"a\":", true, false},
                      ReadCase{"trailing text", "{} x", true, false},
                      ReadCase{"byte-order mark", "\xEF\xBB\xBF{}", true, false},
                      ReadCase{"stray byte in a string", "[\"\xFF\"]", false, false},
                      ReadCase{"cut sequence at the end", "[\"a\"]\xC3", false, false},
                      ReadCase{"overlong form", "[\"\xC0\xAF\"]", false, false},
                      ReadCase{"surrogate", "[\"\xED\xA0\x80\"]", false, false}),
    [](const auto &info) {
        // gtest allows only letters, digits and underscores in test names, so "byte-order mark"
        // becomes "byte_order_mark".
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A missing file, a name that leaves the folder and a folder in place of the document all read as
// absent instead of throwing.
TEST_F(DataFolderTest, MissingDocumentsAndBadNamesReadAsAbsent)
{
    DataFolder folder = createDataFolder(QStringLiteral("storetest"));
    EXPECT_FALSE(runTask(readDocumentText(folder, QStringLiteral("none.json"))).has_value());
    EXPECT_FALSE(runTask(readDocumentText(folder, QStringLiteral("../etc.json"))).has_value());
    QDir().mkpath(filePath(QStringLiteral("dir.json.json")));
    EXPECT_FALSE(runTask(readDocumentText(folder, QStringLiteral("dir.json"))).has_value());
}
} // namespace
