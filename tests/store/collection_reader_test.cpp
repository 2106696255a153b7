/*
 * Checks that readCollectionRecords, which reads a JSON array of records, gives the same result as
 * building the whole tree with parseJson and converting each object with recordFromJson, over a
 * table of valid and broken documents. Further tests fix how numbers beyond the range of a double
 * are read, how records with many distinct or repeated member names are read, when records share
 * their list of names, and how readObjectDocument reads one large object.
 */
#include "model/json.h"
#include "store/collection_reader.h"
#include "support/same_records.h"

#include <gtest/gtest.h>

namespace {
// The tree-building reading that the streaming reader must match.
std::optional<QList<Record>> viaTree(const QByteArray &utf8)
{
    const std::optional<OrderedJson> j = parseJson(utf8);
    // Anything but an array is refused as a whole.
    if (!j || !j->is_array())
        return std::nullopt;
    QList<Record> out;
    // Elements that are not objects are skipped, so "[1,2,3]" gives an empty list rather than
    // nothing.
    for (const OrderedJson &element : *j)
        if (element.is_object())
            out.append(recordFromJson(QStringLiteral("cars"), element));
    return out;
}

class CollectionReader : public ::testing::TestWithParam<std::string> {};

TEST_P(CollectionReader, MatchesTheTreeReading)
{
    const QByteArray bytes = QByteArray::fromStdString(GetParam());
    const auto streamed = readCollectionRecords(QStringLiteral("cars"), bytes);
    const auto tree = viaTree(bytes);
    // Both readers must accept or refuse the same documents.
    ASSERT_EQ(streamed.has_value(), tree.has_value());
    if (!tree)
        return;
    ASSERT_EQ(streamed->size(), tree->size());
    for (qsizetype i = 0; i < tree->size(); ++i)
        EXPECT_TRUE(sameRecord((*streamed)[i], (*tree)[i])) << i << " " << recordJson((*streamed)[i]) << " vs " << recordJson((*tree)[i]);
}

// The documents cover repeated names, nested arrays, byte order marks inside names and values, a
// lone surrogate, non-array roots, cut-short and trailing text, an embedded NUL (the length 8
// keeps it and what follows), a trailing comma, invalid UTF-8 and empty input.
INSTANTIATE_TEST_SUITE_P(
    Documents, CollectionReader,
    ::testing::Values<std::string>("[]", "[{}]", R"([{"id":"a","n":5},5,{"x":1}])",
                      R"([{"id":7},{"id":1.5},{"id":null},{"id":true},{"id":"b","id":"c"}])",
                      R"([{"id":{"k":[1,{"a":null}]}},{"id":[]}])",
                      R"([{"id":"a","deep":{"a":{"b":[1,[2,[3]]]},"c":"d"},"after":1.0,"list":[],"obj":{}}])",
                      R"([[{"id":"inside an array"}],{"id":"z","k":1,"k":2,"m":18446744073709551615}])",
                      R"([{"id":"u","t":"\u00fc\n\"x\""}])",
                      "[{\"\xEF\xBB\xBFid\":1},{\"id\":\"\xEF\xBB\xBF\",\"k\":\"\\uFEFFv\"}]",
                      R"([{"id":"n","a":1.50,"b":-0,"c":1E2,"d":18446744073709551616,"e":-1e-400,"f":[ 1.50 , {"x" : "\u00e9"} ]}])",
                      R"([{"id":"s","t":"\ud83d\ude00 \/"},{"id":"lone","t":"\ud83d"}])", "[1,2,3]", R"({"id":"a"})", R"("text")", "5", "null",
                      R"([{"id":"a"})", R"([{"id":"a"}] [])", std::string("[[]]\0}]]", 8), R"([{"id":"a",}])", "[\"\xFF\"]", ""));
} // namespace

namespace {
// A number too large for a double reads as plus or minus the largest double, and one too small
// reads as 0. Each counts as out of range in the notes, so the three fields give at least 3.
TEST(CollectionReaderNumbers, BeyondTheRangeOfADoubleReadAsTheNearestValue)
{
    DocumentReadNotes notes;
    const auto records = readCollectionRecords(
        QStringLiteral("cars"), R"([{"id":"a","big":1e400,"neg":-25e999,"tiny":0.0001e-400,"kept":[1e400]}])", &notes);
    ASSERT_TRUE(records.has_value());
    const Record &r = records->first();
    EXPECT_EQ(r.value(u"big").toDouble(), std::numeric_limits<double>::max());
    EXPECT_EQ(r.value(u"neg").toDouble(), -std::numeric_limits<double>::max());
    EXPECT_EQ(r.value(u"tiny").toDouble(), 0.0);
    // Inside nested JSON the text stays as written.
    EXPECT_EQ(r.value(u"kept").json()->compact, "[1e400]");
    EXPECT_GE(notes.numbersOutOfRange, 3);
}
} // namespace

namespace {
// Documents we did not write may carry any names, as many as fit the size limit.
QByteArray membersText(int from, int to, const char *prefix = "k")
{
    QByteArray out;
    for (int i = from; i < to; ++i) {
        // A comma goes before every member but the first.
        if (!out.isEmpty())
            out += ',';
        out += '"' + QByteArray(prefix) + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return out;
}

TEST(CollectionReaderNames, ManyDistinctNamesReadAsTheTreeDoes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        // One record of many names, one of them again near the end.
        {"OneLongRecord", "[{\"id\":\"a\"," + membersText(0, 20000) + ",\"k17\":\"again\"," + membersText(20000, 20010) + "}]"},
        // After a record of the usual names, one that starts the same and goes on long.
        {"LongAfterShort", "[{\"id\":\"a\"," + membersText(0, 3) + "},{\"id\":\"b\"," + membersText(0, 5000) + ",\"k1\":0}]"},
        // Every record with names of its own.
        {"NamesOfTheirOwn", [] {
             QByteArray out = "[";
             // Record r holds names k(3r) to k(3r+2), so no two records share a name.
             for (int r = 0; r < 3000; ++r)
                 out += (r ? ",{" : "{") + membersText(r * 3, r * 3 + 3) + '}';
             return out + ']';
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto streamed = readCollectionRecords(QStringLiteral("cars"), c.bytes);
        const auto tree = viaTree(c.bytes);
        ASSERT_TRUE(streamed && tree);
        ASSERT_EQ(streamed->size(), tree->size());
        for (qsizetype i = 0; i < tree->size(); ++i)
            ASSERT_TRUE(sameRecord((*streamed)[i], (*tree)[i])) << i;
    }
    // The record holds 20010 names: k0 to k20009. The repeated k17 adds none, and id is kept apart
    // from values, which is why k17 sits at index 17.
    const auto longRecord = readCollectionRecords(QStringLiteral("cars"), cases[0].bytes);
    const Values &values = longRecord->first().values;
    ASSERT_EQ(values.size(), 20010);
    // A repeated name keeps its first place and takes the later value.
    EXPECT_EQ(values.keyAt(17), u"k17");
    EXPECT_EQ(values.valueAt(17), Value(QStringLiteral("again")));
    EXPECT_EQ(values.keyAt(20009), u"k20009");
    EXPECT_EQ(*values.find(u"k20005"), Value(qint64(20005)));
    EXPECT_EQ(values.find(u"k20010"), nullptr);
    // So long a list is the record's own; the usual records share theirs.
    EXPECT_FALSE(values.keys()->isShared());
    const auto usual = readCollectionRecords(QStringLiteral("cars"), R"([{"id":"a","make":"X","year":1},{"id":"b","make":"Y","year":2}])");
    EXPECT_TRUE(usual->first().values.keys()->isShared());
    EXPECT_EQ(usual->first().values.keys(), usual->last().values.keys());
}

// The object has 30000 names; the repeated k5 and k29999 add none, and each takes its later value.
TEST(CollectionReaderNames, AnObjectDocumentOfManyNamesKeepsEachOnce)
{
    const QByteArray bytes = "{" + membersText(0, 30000) + ",\"k5\":\"later\",\"k29999\":null}";
    const std::optional<Values> values = readObjectDocument(bytes);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 30000);
    EXPECT_EQ(values->keyAt(5), u"k5");
    EXPECT_EQ(values->valueAt(5), Value(QStringLiteral("later")));
    EXPECT_TRUE(values->valueAt(29999).isNull());
    // The library's tree and the values made from it agree.
    const std::optional<OrderedJson> tree = parseJson(bytes);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->size(), 30000u);
    // Converting the tree built by parseJson gives the same values, and the tree also keeps the
    // later value of a repeated name.
    EXPECT_EQ(valuesFromJsonObject(*tree), *values);
    EXPECT_EQ((*tree)["k5"], "later");
}
} // namespace
