#include "model/json.h"
#include "store/collection_reader.h"
#include "support/same_records.h"

#include <gtest/gtest.h>

namespace {
// The tree-building reading that the streaming reader must match.
std::optional<QList<Record>> viaTree(const QByteArray &utf8)
{
    const std::optional<OrderedJson> j = parseJson(utf8);
    if (!j || !j->is_array())
        return std::nullopt;
    QList<Record> out;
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
    ASSERT_EQ(streamed.has_value(), tree.has_value());
    if (!tree)
        return;
    ASSERT_EQ(streamed->size(), tree->size());
    for (qsizetype i = 0; i < tree->size(); ++i)
        EXPECT_TRUE(sameRecord((*streamed)[i], (*tree)[i])) << i << " " << recordJson((*streamed)[i]) << " vs " << recordJson((*tree)[i]);
}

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
