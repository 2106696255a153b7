/*
 * Checks that a decrypted payload is read only as an object with a key and a "json" member that is
 * a string or null, and that what syncPayloadText writes reads back.
 */
#include "sync/sync_payload.h"

#include <gtest/gtest.h>

namespace {
struct PayloadCase {
    const char *plaintext;
    bool readable;
    const char *key;
    std::optional<QByteArray> text;
};

TEST(SyncPayload, ReadsKeyAndTextAndRefusesWhatIsNotAPayload)
{
    // A numeric key is read as its text, "7". A null json gives no text, while an empty string
    // gives an empty one. Everything else is refused: a missing member, json that is an object or
    // a number, an array, non-JSON and empty input.
    const PayloadCase cases[] = {
        {R"({"key":"cars/c1","json":"{\"make\":\"Civic\"}"})", true, "cars/c1", QByteArray(R"({"make":"Civic"})")},
        {R"({"json":null,"key":"cars/c1"})", true, "cars/c1", std::nullopt},
        {R"({"key":7,"json":""})", true, "7", QByteArray()},
        // A payload without its "json" member once read past the end of the object.
        {R"({"key":"cars/c1"})", false, "", std::nullopt},
        {R"({"json":"{}"})", false, "", std::nullopt},
        {R"({"key":"cars/c1","json":{}})", false, "", std::nullopt},
        {R"({"key":"cars/c1","json":1})", false, "", std::nullopt},
        {R"(["cars/c1",null])", false, "", std::nullopt},
        {"not json", false, "", std::nullopt},
        {"", false, "", std::nullopt},
    };
    for (const PayloadCase &c : cases) {
        const auto read = readSyncPayload(QByteArray(c.plaintext));
        ASSERT_EQ(read.has_value(), c.readable) << c.plaintext;
        if (!read)
            continue;
        EXPECT_EQ(read->key, QString::fromUtf8(c.key)) << c.plaintext;
        EXPECT_EQ(read->text, c.text) << c.plaintext;
    }
}

TEST(SyncPayload, WhatIsWrittenReadsBack)
{
    const std::optional<QByteArray> texts[] = {QByteArray(R"({"a":"\"quoted\" \\ é"})"), QByteArray(), std::nullopt};
    for (const auto &text : texts) {
        // Quotes, backslashes, non-ASCII in the key and the text, and the difference between an
        // empty and an absent text all survive the round trip.
        const auto read = readSyncPayload(syncPayloadText(QStringLiteral("cars/ü 1"), text));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->key, QStringLiteral("cars/ü 1"));
        EXPECT_EQ(read->text, text);
    }
}
} // namespace
