/*
 * Tests JSON writing and reading of records: recordJson writes the id first and then the values in
 * their stored order. parseJson keeps key order and the split between integer and float, and
 * recordFromJson lifts the id out of the values. Further tests cover the reusable JsonBuffer,
 * UTF-8 output and escapes, copy-on-write of Values, and ValuesBuilder with many names.
 */
#include "model/json.h"

#include <gtest/gtest.h>

namespace {
TEST(RecordJson, IdFirstThenValuesInMapOrder)
{
    Record r(QStringLiteral("cars"), QStringLiteral("abc"),
             Values{{QStringLiteral("make"), QStringLiteral("Toyota")},
                    {QStringLiteral("price"), 1500.0},
                    {QStringLiteral("year"), 2021},
                    {QStringLiteral("sold"), false},
                    {QStringLiteral("car"), Value()},
                    {QStringLiteral("note"), QStringLiteral("a \"b\" \\ \n\x01 ünï 🚗")}});
    EXPECT_EQ(QString::fromStdString(recordJson(r)),
              QStringLiteral("{\"id\":\"abc\",\"make\":\"Toyota\",\"price\":1500.0,\"year\":2021,\"sold\":false,"
                             "\"car\":null,\"note\":\"a \\\"b\\\" \\\\ \\n\\u0001 ünï 🚗\"}"));
}

// A value under the key id takes the place of the record's id instead of being written twice.
// Reading the JSON back puts it in the id again and leaves it out of the values.
TEST(RecordJson, AnIdValueReplacesTheIdAndRoundTrips)
{
    Record r(QStringLiteral("cars"), QStringLiteral("abc"),
             Values{{QStringLiteral("make"), QStringLiteral("Honda")}, {QStringLiteral("id"), QStringLiteral("other")}});
    const std::string json = recordJson(r);
    EXPECT_EQ(json, "{\"id\":\"other\",\"make\":\"Honda\"}");
    const Record back = recordFromJson(QStringLiteral("cars"), *parseJson(QByteArray::fromStdString(json)));
    EXPECT_EQ(back.id, u"other");
    EXPECT_EQ(back.values, (Values{{QStringLiteral("make"), QStringLiteral("Honda")}}));
}

// A numeric id becomes its text, 1.0 stays a double, nested arrays and objects are kept as they
// are, and 1e21 is written back as 1e+21.
TEST(RecordJson, ReadingKeepsOrderAndIntegerVersusFloat)
{
    const auto j = parseJson(QByteArrayLiteral("{\"z\":1,\"a\":1.0,\"m\":[1,{\"b\":2}],\"id\":7,\"big\":1e21}"));
    ASSERT_TRUE(j);
    const Record r = recordFromJson(QStringLiteral("cars"), *j);
    EXPECT_EQ(r.id, u"7");
    ASSERT_EQ(r.values.size(), 4);
    EXPECT_EQ(r.values.keyAt(0), u"z");
    EXPECT_TRUE(r.values.valueAt(0).isInt());
    EXPECT_TRUE(r.values.valueAt(1).isDouble());
    // Nested JSON is written back unchanged.
    JsonBuffer out;
    writeRecordJson(out, r);
    EXPECT_EQ(out.view(), "{\"id\":\"7\",\"z\":1,\"a\":1.0,\"m\":[1,{\"b\":2}],\"big\":1e+21}");
}

// A missing or null id becomes the text null, and a float id keeps its decimal text.
TEST(RecordJson, MissingIdReadsAsNullText)
{
    const Record r = recordFromJson(QStringLiteral("cars"), *parseJson(QByteArrayLiteral("{\"a\":1}")));
    EXPECT_EQ(r.id, u"null");
    EXPECT_EQ(recordFromJson(QStringLiteral("cars"), *parseJson(QByteArrayLiteral("{\"id\":null}"))).id, u"null");
    EXPECT_EQ(recordFromJson(QStringLiteral("cars"), *parseJson(QByteArrayLiteral("{\"id\":2.5}"))).id, u"2.5");
}

// A truncated object and text with a leading byte-order mark both fail to parse; a bare array
// parses.
TEST(Json, CompactEmptyContainersAndMalformedInput)
{
    JsonBuffer out;
    writeJsonObject(out, Values{});
    EXPECT_EQ(out.view(), "{}");
    EXPECT_FALSE(parseJson(QByteArrayLiteral("{\"a\":")));
    EXPECT_FALSE(parseJson(QByteArrayLiteral("\xEF\xBB\xBF{}")));
    EXPECT_TRUE(parseJson(QByteArrayLiteral("[]")));
}

// clear empties the buffer so the next write starts from nothing. Without clearing, writing
// appends after what is already there, as the second half shows with a string much longer than the
// buffer's room so far.
TEST(JsonBuffer, AReusedBufferHoldsExactlyTheLastText)
{
    JsonBuffer out;
    writeJsonString(out, QStringView(u"a much longer text than the next one"));
    out.clear();
    writeJsonString(out, QStringView(u"é"));
    EXPECT_EQ(out.view(), "\"\xC3\xA9\"");
    // A string that outgrows the room made so far, after other text.
    const QString longText = QString(5000, QChar(0x20AC)) + QString(5000, QLatin1Char('\n'));
    writeJsonString(out, longText);
    std::string expected = "\"\xC3\xA9\"\"";
    for (int i = 0; i < 5000; ++i)
        expected += "\xE2\x82\xAC";
    for (int i = 0; i < 5000; ++i)
        expected += "\\n";
    expected += '"';
    EXPECT_EQ(out.view(), expected);
}

// Copying a record and then setting a field on the copy leaves the original's values empty.
TEST(RecordConstruction, EachRecordOwnsItsValues)
{
    Record a(QStringLiteral("cars"), QStringLiteral("a"));
    Record b = a;
    b.set(QStringLiteral("x"), 1);
    EXPECT_TRUE(a.values.isEmpty());
    EXPECT_EQ(b.values.size(), 1);
}
} // namespace

namespace {
// Characters from each UTF-16 range come out as 2-, 3- and 4-byte UTF-8, while a high or low
// surrogate without its partner becomes the replacement character.
TEST(JsonString, EncodesEveryPlaneAndReplacesLoneSurrogates)
{
    JsonBuffer out;
    writeJsonString(out, QStringView(u"é€😀"));
    EXPECT_EQ(out.view(), "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"");
    out.clear();
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), 0};
    writeJsonString(out, QStringView(lone));
    EXPECT_EQ(out.view(), "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
}
} // namespace

// A builder given 300 names keeps one entry per name, and a repeated name overwrites its earlier
// value. The key list it hands over is not shared.
TEST(ValuesOfManyNames, WorkAsShortOnes)
{
    ValuesBuilder builder;
    for (int i = 0; i < 300; ++i)
        builder.add(QStringLiteral("f%1").arg(i), Value(qint64(i)));
    builder.add(QStringLiteral("f3"), Value(QStringLiteral("again")));
    Values values = builder.take();
    ASSERT_EQ(values.size(), 300);
    EXPECT_FALSE(values.keys()->isShared());
    EXPECT_EQ(values.value(u"f3"), Value(QStringLiteral("again")));
    EXPECT_EQ(values.value(u"f299"), Value(qint64(299)));

    // A copy holds the same list; changing it leaves the first as it was.
    Values copy = values;
    // A copy shares the key list until it changes, then detaches: set appends at the end and
    // remove closes the gap, while the original keeps its contents.
    EXPECT_TRUE(copy.isSharedWith(values));
    copy.set(QStringLiteral("extra"), Value(true));
    EXPECT_TRUE(copy.remove(u"f0"));
    EXPECT_EQ(copy.size(), 300);
    EXPECT_EQ(copy.keyAt(299), u"extra");
    EXPECT_FALSE(copy.contains(u"f0"));
    EXPECT_EQ(values.size(), 300);
    EXPECT_TRUE(values.contains(u"f0"));
    EXPECT_FALSE(values.contains(u"extra"));

    // Lists of the same names are equal values, whichever list holds them.
    ValuesBuilder again;
    for (const auto &[key, value] : values)
        again.add(key, value);
    // Equality compares names and values, not which list object holds them.
    EXPECT_EQ(again.take(), values);
    Values moved = std::move(copy);
    EXPECT_EQ(moved.size(), 300);
    EXPECT_TRUE(copy.isEmpty()); // what is moved from is left empty, not broken
    EXPECT_EQ(copy.find(u"f1"), nullptr);
}
