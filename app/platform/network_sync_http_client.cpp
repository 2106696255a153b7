/*
 * Sends a POST with a JSON body over a plain TCP or TLS socket and reads the HTTP/1.x reply by
 * hand, keeping at most one connection for reuse. post() takes a socket from connectionFor(),
 * builds an Exchange holding the request text and the parse state, and wires the socket's signals
 * and a deadline timer to it. readAvailable() and closed() feed buffered bytes to consume(), a
 * stage machine that runs until finish(). finish() resumes post() from the event loop, and post()
 * then keeps or aborts the socket. The body is bounded by replyLimit, each head or line by
 * headLimit, and the whole exchange by the caller's time limit.
 */
#include "platform/network_sync_http_client.h"

#include "model/logging.h"

#include <QSslSocket>
#include <QTimer>

#include <coroutine>

namespace {
// A kept connection idle for longer is not used again: servers close idle connections after
// a few seconds, and a request written into one that is closing would be lost.
constexpr qint64 idleReuseMs = 4000;
// The status line and headers of a reply, and one chunk-size or trailer line.
constexpr qsizetype headLimit = 64 * 1024;
// The most read from the socket in one pass, and the size of Qt's read buffer: 1 MiB.
constexpr qint64 readPiece = qint64(1) << 20;

// Used when the URL names no port: 443 for https, 80 for any other scheme.
int defaultPort(const QUrl &url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

// Identifies a connection's endpoint with the port always filled in. For example, an https URL
// with host h and no port gives "https h 443", the same key as an explicit :443.
QString peerOf(const QUrl &url)
{
    return url.scheme() + QLatin1Char(' ') + url.host() + QLatin1Char(' ') + QString::number(url.port(defaultPort(url)));
}

// An IPv6 literal contains ':', so it gets brackets. The port is added only when the URL states
// one explicitly.
QByteArray hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

// An empty path becomes "/", and the query is appended after '?'. Every request asks for
// keep-alive, and Content-Length is the body's byte count.
QByteArray requestText(const QUrl &url, const QByteArray &body)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray out;
    out.reserve(256 + body.size());
    out += "POST " + path + " HTTP/1.1\r\nHost: " + hostHeader(url)
         + "\r\nContent-Type: application/json; charset=utf-8\r\nAccept: application/json\r\nContent-Length: "
         + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    out += body;
    return out;
}

// Accepts only 1 to 18 ASCII digits, with no sign or spaces. 18 nines stay below 2^63, so n cannot
// overflow.
std::optional<qint64> decimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Accepts 1 to 15 hex digits of either case. The result stays below 16^15 = 2^60, so it cannot
// overflow.
std::optional<qint64> hexadecimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    qint64 n = 0;
    for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        n = n * 16 + v;
    }
    return n;
}
} // namespace

// One request and its reply on one connection, read as it comes in pieces.
struct NetworkSyncHttpClient::Exchange {
    // The order is head, then either body or the loop chunkSize, chunkData, chunkEnd, then
    // trailer, then done.
    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer, done };

    QTcpSocket *socket;
    qsizetype limit;
    QByteArray request;
    QByteArray buffer;
    qsizetype pos = 0; // of the first unread byte of buffer
    Stage stage = Stage::head;
    qint64 remaining = -1; // body or chunk bytes still to come; -1: the body ends at the close
    // Starts true and is then set from the status line and the headers. Extra bytes or a body that
    // runs to the close clear it, and post() reuses the socket only while it is true.
    bool keepAlive = true;
    bool sent = false;
    bool finished = false;
    bool ok = false;
    SyncHttpReply reply;
    QTimer deadline;
    // The lambdas in these connections capture the Exchange by reference, so they are cut both in
    // finish() and in the destructor.
    QList<QMetaObject::Connection> connections;
    std::coroutine_handle<> waiter;

    Exchange(QTcpSocket *s, qsizetype replyLimit, QByteArray text) : socket(s), limit(replyLimit), request(std::move(text)) {}
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;
    ~Exchange()
    {
        for (const QMetaObject::Connection &c : connections)
            QObject::disconnect(c);
    }
    // Awaits the end of the exchange.
    struct Wait {
        Exchange &e;
        // When the exchange has already finished, the coroutine does not suspend, and finish() had
        // no waiter to resume.
        bool await_ready() const { return e.finished; }
        void await_suspend(std::coroutine_handle<> h) { e.waiter = h; }
        void await_resume() const {}
    };

    void send()
    {
        // For a fresh plain socket this runs once, from connected. The flag also stops a second
        // write if connected or encrypted fire again.
        if (sent || finished)
            return;
        sent = true;
        // All of it at once: with TCP_NODELAY the kernel sends it without waiting for
        // the server's acknowledgement of a first piece.
        socket->write(request);
        request = QByteArray();
    }

    void finish(bool success)
    {
        // Only the first call counts. For example, a fail() after tooLarge() leaves ok and the
        // reply as they were.
        if (finished)
            return;
        finished = true;
        ok = success;
        // Stopping the deadline and cutting the connections means no later signal reaches this
        // exchange.
        deadline.stop();
        for (const QMetaObject::Connection &c : connections)
            QObject::disconnect(c);
        connections.clear();
        // Resumed from the event loop, not from inside the socket's signal.
        if (waiter)
            QTimer::singleShot(0, [h = waiter] { h.resume(); });
    }

    void fail(const char *why)
    {
        qCInfo(lcPlatform) << "Sync request failed:" << why;
        finish(false);
    }

    void readAvailable()
    {
        // Each pass parses what has arrived and then drops the parsed bytes, so buffer holds only
        // the unparsed tail. The loop stops once finished, leaving later bytes in the socket.
        while (!finished && socket->bytesAvailable() > 0) {
            buffer += socket->read(readPiece);
            consume();
            buffer.remove(0, pos);
            pos = 0;
        }
    }

    // The peer closed the connection: a body that runs to the close is complete now.
    void closed()
    {
        if (finished)
            return;
        // The close can arrive while the reply's last bytes are still unread.
        readAvailable();
        if (finished)
            return;
        // Only a body with neither a length nor chunking (remaining -1) ends at the close. Any
        // other stage means the reply was cut short.
        if (stage == Stage::body && remaining < 0) {
            stage = Stage::done;
            keepAlive = false;
            reply.received = true;
            finish(true);
            return;
        }
        fail("the connection closed before the reply was complete");
    }

    // The view points into buffer and is only good until buffer changes. It returns nothing both
    // when the line is incomplete and after fail(); consume()'s loop tells these apart by
    // finished.
    std::optional<QByteArrayView> line()
    {
        const qsizetype end = buffer.indexOf("\r\n", pos);
        if (end < 0) {
            if (buffer.size() - pos > headLimit)
                fail("a reply line is too long");
            return std::nullopt;
        }
        QByteArrayView l(buffer.constData() + pos, end - pos);
        pos = end + 2;
        return l;
    }

    bool readHead()
    {
        // Waits for the blank line that ends the head. Lines are split on '\n' and later trimmed,
        // which removes each line's '\r'.
        const qsizetype end = buffer.indexOf("\r\n\r\n", pos);
        if (end < 0) {
            if (buffer.size() - pos > headLimit)
                fail("the reply's headers are too long");
            return false;
        }
        const QList<QByteArray> lines = buffer.mid(pos, end - pos).split('\n');
        pos = end + 4;
        const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
        const QByteArray version = status.value(0);
        const std::optional<qint64> code = decimal(status.value(1));
        // For example, "HTTP/1.1 200 OK" gives the version "HTTP/1.1" and the code 200.
        if (!version.startsWith("HTTP/1.") || !code || *code < 100 || *code > 999) {
            fail("the reply is not HTTP");
            return false;
        }
        // The head is consumed and stage stays head, so consume() reads the next head.
        if (*code < 200)
            return true; // an interim reply: the real one follows
        // HTTP/1.0 closes by default unless a Connection header says keep-alive.
        keepAlive = version != "HTTP/1.0";
        std::optional<qint64> length;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &l = lines[i];
            const qsizetype colon = l.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-length") {
                const std::optional<qint64> n = decimal(value);
                // Repeated Content-Length headers with equal values are accepted; differing values
                // fail.
                if (!n || (length && *length != *n)) {
                    fail("the reply's length is not readable");
                    return false;
                }
                length = n;
            } else if (name == "transfer-encoding") {
                // This matches when the last coding is chunked, for example "gzip, chunked".
                // Chunking is then chosen over any Content-Length.
                chunked = value.toLower().endsWith("chunked");
            } else if (name == "connection") {
                const QByteArray v = value.toLower();
                if (v.contains("close"))
                    keepAlive = false;
                else if (v.contains("keep-alive"))
                    keepAlive = true;
            } else if (name == "content-type") {
                reply.contentType = value;
            }
        }
        reply.status = int(*code);
        // 204 and 304 carry no body, whatever the headers say.
        if (reply.status == 204 || reply.status == 304) {
            stage = Stage::done;
        } else if (chunked) {
            stage = Stage::chunkSize;
        } else if (length) {
            // A declared length over the limit is refused before any body byte is read.
            if (*length > limit) {
                tooLarge();
                return false;
            }
            reply.body.reserve(qsizetype(*length));
            remaining = *length;
            stage = remaining == 0 ? Stage::done : Stage::body;
        } else {
            remaining = -1;
            keepAlive = false;
            stage = Stage::body;
        }
        return true;
    }

    void tooLarge()
    {
        qCWarning(lcPlatform) << "A sync reply larger than" << limit << "bytes was refused";
        reply.tooLarge = true;
        finish(false);
    }

    // Takes body bytes, up to `remaining` when it is known.
    void takeBody()
    {
        // For example, with remaining 10 and 25 bytes buffered, 10 are taken and 15 stay for the
        // next stage.
        qsizetype n = buffer.size() - pos;
        if (remaining >= 0)
            n = qsizetype(std::min<qint64>(n, remaining));
        if (reply.body.size() + n > limit) {
            tooLarge();
            return;
        }
        reply.body.append(buffer.constData() + pos, n);
        pos += n;
        if (remaining >= 0)
            remaining -= n;
    }

    void consume()
    {
        while (!finished) {
            switch (stage) {
            case Stage::head:
                if (!readHead())
                    return;
                break;
            case Stage::body:
                takeBody();
                // With remaining -1 this never reaches 0, so the body ends only in closed().
                if (remaining == 0)
                    stage = Stage::done;
                else
                    return; // everything there was is taken
                break;
            case Stage::chunkSize: {
                const std::optional<QByteArrayView> l = line();
                if (!l)
                    return;
                // Chunk extensions after ';' are ignored. For example, "1a;x" is a chunk of 26
                // bytes.
                const qsizetype semicolon = l->indexOf(';');
                const std::optional<qint64> size
                    = hexadecimal((semicolon < 0 ? *l : l->first(semicolon)).toByteArray().trimmed());
                if (!size) {
                    fail("a chunk size is not readable");
                    return;
                }
                // The announced chunk is checked against the limit before any of its data is read.
                if (reply.body.size() + *size > limit) {
                    tooLarge();
                    return;
                }
                remaining = *size;
                // A zero-size chunk is the last one, and trailer lines follow it.
                stage = remaining == 0 ? Stage::trailer : Stage::chunkData;
                break;
            }
            case Stage::chunkData:
                takeBody();
                if (remaining != 0)
                    return;
                stage = Stage::chunkEnd;
                break;
            case Stage::chunkEnd: {
                const std::optional<QByteArrayView> l = line();
                if (!l)
                    return;
                // The chunk data must be followed by exactly CRLF.
                if (!l->isEmpty()) {
                    fail("a chunk does not end where its size says");
                    return;
                }
                stage = Stage::chunkSize;
                break;
            }
            case Stage::trailer: {
                const std::optional<QByteArrayView> l = line();
                if (!l)
                    return;
                // Trailer fields are skipped until the blank line.
                if (l->isEmpty())
                    stage = Stage::done;
                break;
            }
            case Stage::done:
                // Bytes after the reply were never asked for: the connection is not reused.
                if (pos < buffer.size())
                    keepAlive = false;
                reply.received = true;
                finish(true);
                return;
            }
        }
    }
};

NetworkSyncHttpClient::NetworkSyncHttpClient() = default;

NetworkSyncHttpClient::~NetworkSyncHttpClient()
{
    if (m_socket)
        m_socket->abort();
}

std::unique_ptr<QTcpSocket> NetworkSyncHttpClient::connectionFor(const QUrl &url)
{
    // The kept connection serves one exchange at a time; one that overlaps opens its own.
    std::unique_ptr<QTcpSocket> kept = std::move(m_socket);
    // Takes the kept socket out, so an overlapping post() opens its own connection. The socket is
    // reused only for the same peer, while connected, with nothing unread, and idle at most
    // idleReuseMs.
    if (kept && m_peer == peerOf(url) && kept->state() == QAbstractSocket::ConnectedState && kept->bytesAvailable() == 0
        && m_idle.elapsed() <= idleReuseMs)
        return kept;
    // A kept socket that does not qualify is dropped.
    if (kept)
        kept->abort();
    std::unique_ptr<QTcpSocket> socket;
    if (url.scheme() == QLatin1String("https"))
        socket = std::make_unique<QSslSocket>();
    else
        socket = std::make_unique<QTcpSocket>();
    // Qt reads no further ahead than this; the exchange takes it piece by piece.
    socket->setReadBufferSize(readPiece);
    return socket;
}

QCoro::Task<SyncHttpReply> NetworkSyncHttpClient::post(QUrl url, QByteArray body, std::chrono::milliseconds limit)
{
    std::unique_ptr<QTcpSocket> socket = connectionFor(url);
    // A new socket is unconnected; a kept one is already connected.
    const bool fresh = socket->state() == QAbstractSocket::UnconnectedState;
    auto *tls = qobject_cast<QSslSocket *>(socket.get());
    // The Exchange lives in this coroutine's frame, and its connections are cut before it is
    // destroyed.
    Exchange exchange(socket.get(), replyLimit, requestText(url, body));
    body = QByteArray();
    exchange.deadline.setSingleShot(true);
    exchange.connections = {
        QObject::connect(&exchange.deadline, &QTimer::timeout, [&exchange] { exchange.fail("the time limit passed"); }),
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [&exchange] { exchange.readAvailable(); }),
        QObject::connect(socket.get(), &QTcpSocket::disconnected, [&exchange] { exchange.closed(); }),
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred,
                         [&exchange](QAbstractSocket::SocketError error) {
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 exchange.closed();
                             else
                                 exchange.fail(qPrintable(exchange.socket->errorString()));
                         }),
    };
    if (fresh) {
        // Low delay is set once connected. Plain sockets send now; TLS sockets wait for encrypted.
        exchange.connections.append(QObject::connect(socket.get(), &QTcpSocket::connected, [&exchange, tls] {
            exchange.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            if (!tls)
                exchange.send();
        }));
        if (tls)
            exchange.connections.append(QObject::connect(tls, &QSslSocket::encrypted, [&exchange] { exchange.send(); }));
    }
    exchange.deadline.start(limit);
    // A kept socket is already connected, so the request is written at once.
    if (!fresh)
        exchange.send();
    else if (tls)
        tls->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort(url))));
    else
        socket->connectToHost(url.host(), quint16(url.port(defaultPort(url))));
    co_await Exchange::Wait{exchange};

    // Resumed from the event loop: the socket is not inside one of its signals here.
    if (exchange.ok && exchange.keepAlive && !m_socket) {
        m_socket = std::move(socket);
        m_peer = peerOf(url);
        m_idle.restart();
    } else {
        socket->abort();
    }
    SyncHttpReply reply = std::move(exchange.reply);
    // tooLarge and status may still be set, but received reports the failure.
    if (!exchange.ok)
        reply.received = false;
    co_return reply;
}
