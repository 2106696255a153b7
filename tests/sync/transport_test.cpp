/*
 * Checks how SyncTransport turns HTTP replies into results or SyncError messages, what it sends
 * and where, and which base addresses it will contact at all.
 */
#include "support/test_util.h"
#include "sync/fake_sync_http.h"
#include "sync/sync_error.h"
#include "sync/sync_transport.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char *op;
    SyncHttpReply reply;
    QString error; // empty: succeeds
};

// Runs one operation with an empty object body and gives the SyncError message, or an empty string
// on success; any other exception is left to fail the test.
QString outcome(SyncTransport &transport, const QString &op)
{
    try {
        runTask(transport.postSyncOperation(op, OrderedJson::object()));
    } catch (const SyncError &e) {
        return e.message();
    }
    return {};
}

TEST(SyncTransport, StatusesAndRepliesThatAreNotTheOperationsAreErrors)
{
    const QString unreadable = SyncMessages::unreadableReply();
    // An error status shows the server's "error" text, or "Sync failed (N)." when that is missing
    // or null. A 2xx reply must be JSON with the operation's own members: pull needs items, seq
    // and more, push needs accepted, state needs ready, and init takes "{}". Anything else,
    // including a reply flagged over the size limit, is unreadable. A default reply means no
    // connection.
    const Case cases[] = {
        {"state", httpReply(404, R"({"error":"No such account."})"), QStringLiteral("No such account.")},
        {"state", httpReply(500, ""), QStringLiteral("Sync failed (500).")},
        {"state", httpReply(503, R"({"error":null})"), QStringLiteral("Sync failed (503).")},
        {"state", httpReply(200, "<html>portal</html>", "text/html"), unreadable},
        {"push", httpReply(200, ""), unreadable},
        {"push", httpReply(200, R"({"seq":3})"), unreadable},
        {"pull", httpReply(200, R"({"items":[]})"), unreadable},
        {"state", httpReply(200, R"({"salt":"x"})"), unreadable},
        {"state", SyncHttpReply{}, SyncMessages::noConnection()},
        {"pull", SyncHttpReply{false, 200, {}, {}, true}, unreadable}, // over the size limit
        {"state", httpReply(200, R"({"ready":false})"), {}},
        {"pull", httpReply(200, R"({"items":[],"seq":0,"more":false})"), {}},
        {"push", httpReply(201, R"({"accepted":[]})"), {}},
        {"init", httpReply(200, "{}"), {}},
    };
    for (const Case &c : cases) {
        auto http = std::make_shared<FakeSyncHttp>();
        // c is captured by reference; it outlives the transport made in this iteration.
        http->answer = [&c](const QUrl &, const QByteArray &) { return c.reply; };
        SyncTransport transport(http, QStringLiteral("https://sync.example"));
        EXPECT_EQ(outcome(transport, QString::fromLatin1(c.op)), c.error) << c.op << " " << c.reply.body.constData();
    }
}

TEST(SyncTransport, SendsTheBodyInOrderToTheOperationsAddressAndReadsItsCharset)
{
    auto http = std::make_shared<FakeSyncHttp>();
    http->answer = [](const QUrl &, const QByteArray &) {
        // The error text is encoded as Latin-1 and declared so, and must come back as "Zu früh",
        // so the reply's charset is honoured.
        return httpReply(400, QStringLiteral("{\"error\":\"Zu früh\"}").toLatin1(), "application/json; charset=ISO-8859-1");
    };
    SyncTransport transport(http, QStringLiteral("https://sync.example"));
    OrderedJson body = OrderedJson::object();
    body["account_key"] = "a";
    body["device_id"] = "d";
    body["app"] = "tarnwell";
    body["since"] = 4;
    try {
        runTask(transport.postSyncOperation(QStringLiteral("pull"), body));
        FAIL() << "no error";
    } catch (const SyncError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Zu früh"));
    }
    ASSERT_EQ(http->sent.size(), 1);
    EXPECT_EQ(http->sent[0].url, QUrl(QStringLiteral("https://sync.example/api/sync/pull")));
    // The URL is the base plus /api/sync/ and the operation, and the body keeps the members'
    // insertion order.
    EXPECT_EQ(http->sent[0].body, QByteArrayLiteral(R"({"account_key":"a","device_id":"d","app":"tarnwell","since":4})"));
}

TEST(SyncTransport, OnlyHttpsOrLoopbackIsContacted)
{
    EXPECT_TRUE(isAllowedSyncBase(QUrl(QStringLiteral("https://sync.example/api/sync/state"))));
    EXPECT_TRUE(isAllowedSyncBase(QUrl(QStringLiteral("http://127.0.0.1:4000/api/sync/state"))));
    EXPECT_FALSE(isAllowedSyncBase(QUrl(QStringLiteral("http://sync.example/api/sync/state"))));
    EXPECT_FALSE(isAllowedSyncBase(QUrl(QStringLiteral("ftp://127.0.0.1/x"))));
    auto http = std::make_shared<FakeSyncHttp>();
    SyncTransport transport(http, QStringLiteral("http://sync.example"));
    // A refused base reports no connection and sends nothing.
    EXPECT_EQ(outcome(transport, QStringLiteral("state")), SyncMessages::noConnection());
    EXPECT_TRUE(http->sent.isEmpty());
}
} // namespace
