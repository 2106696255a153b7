/*
 * Tests NetworkSyncHttpClient against RawServer, which listens on a free localhost port and
 * answers with raw bytes it is given. RawServer buffers each connection until a whole request has
 * arrived, records it, writes the next queued answer and disconnects when that answer asks to. The
 * first test sends one request per reply form with a 1500-byte reply limit and checks what the
 * client read and that it never sent again. The second checks that a large body arrives whole,
 * that the request line and headers are present, and that the connection is reused until the
 * server says close.
 */
#include "platform/network_sync_http_client.h"
#include "support/test_util.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {
// Answers each complete request with the next of its raw replies, then closes when told.
class RawServer {
public:
    // The raw bytes to send, and whether to disconnect after sending them.
    struct Answer {
        QByteArray raw;
        bool close = false;
    };
    RawServer()
    {
        // Port 0 lets the system pick a free port, which url() then reads.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Counts accepted connections so the test can tell reuse from reconnects; each
                // socket is deleted when it disconnects.
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/sync/pull").arg(m_server.serverPort())); }

    QList<Answer> answers;
    QList<QByteArray> requests;
    int connections = 0;

private:
    void read(QTcpSocket *s)
    {
        // Bytes are kept per socket until a whole request is in.
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype at = buffer.toLower().indexOf("content-length:");
        // 15 is the length of "content-length:"; from "Content-Length: 11\r\n" the text " 11"
        // trims to 11.
        const qsizetype length = buffer.mid(at + 15, buffer.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        // Waits until the body after the blank line has all its declared bytes.
        if (buffer.size() < end + 4 + length)
            return;
        requests.append(buffer.left(end + 4 + length));
        buffer.remove(0, end + 4 + length);
        // With no answers left nothing is written and the connection stays open.
        const Answer a = answers.isEmpty() ? Answer{} : answers.takeFirst();
        s->write(a.raw);
        if (a.close)
            s->disconnectFromHost();
    }
    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

SyncHttpReply post(NetworkSyncHttpClient &client, const QUrl &url, const QByteArray &body = R"({"since":0})")
{
    // Every post waits at most five seconds; the default body is a small JSON object.
    return runTask(client.post(url, body, std::chrono::seconds(5)));
}

TEST(SyncHttpClient, ReadsTheFormsAReplyComesIn)
{
    struct Case {
        const char *name;
        RawServer::Answer answer;
        bool received;
        int status;
        QByteArray body;
        bool tooLarge = false;
    };
    const QByteArray json = R"({"items":[],"seq":0})";
    // Chunked: sizes 9 and b (11) give the 20 bytes of json, with a chunk extension and a trailer
    // to skip. Interim first: the 100 reply is skipped and the 418 body is 14 bytes. Cut short: 40
    // bytes declared, 20 sent, then closed. Over the limit: 1000000000 declared, or two chunks of
    // 0x400 (1024) bytes each, 2048 in all, above the 1500 limit.
    const Case cases[] = {
        {"length", {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20\r\n\r\n" + json}, true, 200, json},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9;x=1\r\n{\"items\":\r\nb\r\n[],\"seq\":0}\r\n0\r\nX-T: 1\r\n\r\n"},
         true, 200, json},
        {"to the close", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + json, true}, true, 200, json},
        {"interim first", {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 418 Teapot\r\nContent-Length: 14\r\n\r\n{\"error\":\"T\"}\n"},
         true, 418, "{\"error\":\"T\"}\n"},
        {"cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + json, true}, false, 200, {}},
        {"not http", {"SSH-2.0-OpenSSH\r\n\r\n", true}, false, 0, {}},
        {"length over the limit", {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n{"}, false, 200, {}, true},
        {"chunks over the limit", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + QByteArray(1024, 'x') + "\r\n400\r\n"},
         false, 200, {}, true},
    };
    for (const Case &c : cases) {
        RawServer server;
        server.answers = {c.answer};
        NetworkSyncHttpClient client;
        client.replyLimit = 1500;
        const SyncHttpReply reply = post(client, server.url());
        EXPECT_EQ(reply.received, c.received) << c.name;
        EXPECT_EQ(reply.tooLarge, c.tooLarge) << c.name;
        if (c.received) {
            EXPECT_EQ(reply.status, c.status) << c.name;
            EXPECT_EQ(reply.body, c.body) << c.name;
        }
        // One request per case shows the client never repeats a request, whatever came back.
        EXPECT_EQ(server.requests.size(), 1) << c.name; // never sent again
    }
}

TEST(SyncHttpClient, SendsOneWholeRequestAndKeepsTheConnection)
{
    RawServer server;
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
    // The third answer says close, so only the fourth request needs a new connection.
    server.answers = {{ok}, {ok}, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"}, {ok}};
    NetworkSyncHttpClient client;
    // 100000 bytes makes the body large enough to be sent in pieces, which the server must still
    // see as one request.
    const QByteArray body(100000, 'b');
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(post(client, server.url(), body).status, 200);
    ASSERT_EQ(server.requests.size(), 4);
    EXPECT_EQ(server.connections, 2); // a new one after the server said close
    const QByteArray &first = server.requests[0];
    EXPECT_TRUE(first.startsWith("POST /api/sync/pull HTTP/1.1\r\n"));
    EXPECT_TRUE(first.contains("\r\nContent-Type: application/json; charset=utf-8\r\n"));
    EXPECT_TRUE(first.contains("\r\nHost: 127.0.0.1:"));
    EXPECT_TRUE(first.endsWith("\r\n\r\n" + body));
}
} // namespace
