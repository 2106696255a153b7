#include "model/json.h"
#include "store/collection_reader.h"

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

class CollectionReader : public ::testing::TestWithParam<const char *> {};

TEST_P(CollectionReader, MatchesTheTreeReading)
{
    const QByteArray bytes(GetParam());
    const auto streamed = readCollectionRecords(QStringLiteral("cars"), bytes);
    const auto tree = viaTree(bytes);
    ASSERT_EQ(streamed.has_value(), tree.has_value());
    if (!tree)
        return;
    ASSERT_EQ(streamed->size(), tree->size());
    for (qsizetype i = 0; i < tree->size(); ++i) {
        EXPECT_EQ((*streamed)[i], (*tree)[i]) << i;
        EXPECT_EQ(recordJson((*streamed)[i]), recordJson((*tree)[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, CollectionReader,
    ::testing::Values("[]", "[{}]", R"([{"id":"a","n":5},5,{"x":1}])",
                      R"([{"id":7},{"id":1.5},{"id":null},{"id":true},{"id":"b","id":"c"}])",
                      R"([{"id":{"k":[1,{"a":null}]}},{"id":[]}])",
                      R"([{"id":"a","deep":{"a":{"b":[1,[2,[3]]]},"c":"d"},"after":1.0,"list":[],"obj":{}}])",
                      R"([[{"id":"inside an array"}],{"id":"z","k":1,"k":2,"m":18446744073709551615}])",
                      R"([{"id":"u","t":"\u00fc\n\"x\""}])", R"({"id":"a"})", R"("text")", "5", "null",
                      R"([{"id":"a"})", R"([{"id":"a"}] [])", R"([{"id":"a",}])", "[\"\xFF\"]", ""));
} // namespace
