/*
 * Runs a small HTTP/1.1 JSON server on a thread of its own and keeps per-account sync items in
 * memory. The worker accepts loopback connections and splits each socket's bytes into requests. It
 * counts each request per operation, which is the last path segment. The test's intercept knob may
 * replace the reply, hold the request or drop the connection; otherwise serve applies the body to
 * the accounts. Counts, last requests and accounts are shared with the test thread under m_lock,
 * and the held count is atomic. The constructor blocks until the port is known.
 */
#include "sync_server/test_sync_server.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>


// Lives on m_thread. The test thread reaches listen and releaseHeld only through invokeMethod, and
// the socket lambdas run there too.
class TestSyncServer::Worker : public QObject {
public:
    explicit Worker(TestSyncServer *owner) : m_owner(owner) {}

    quint16 listen()
    {
        // Port 0 lets the kernel pick a free port, and serverPort then returns it. The server is a
        // child of the worker, so deleting the worker closes it.
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection in one signal, since several may queue before it
            // fires. Each socket is parented to the worker so it dies with it, and its buffer
            // entry is erased whenever it is destroyed.
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                // Turns off Nagle's delay so small replies go out at once.
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.erase(socket); });
            }
        });
        return m_server->serverPort();
    }

    // Held requests are served now, as if they had just come.
    void releaseHeld(bool serve)
    {
        // clear leaves the moved-from vector in a known empty state before the loop walks the
        // taken copy.
        auto held = std::move(m_held);
        m_held.clear();
        m_owner->m_heldCount = 0;
        for (auto &h : held)
            if (h.socket) {
                if (serve)
                    respond(h.socket, h.op, h.request);
                else
                    h.socket->abort();
            }
    }

private:
    // Handles every complete request in the buffer and leaves a partial one for the next
    // readyRead. For "POST /s/push HTTP/1.1" with "Content-Length: 2" and body "{}", headerEnd
    // marks the blank line and 4 skips it. The op is "push", and the headers and the two body
    // bytes are cut from the buffer.
    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray header = buffer.left(headerEnd);
            // Without a Content-Length the body is empty. The header name matches in any case, and
            // 15 is its length with the colon.
            qsizetype length = 0;
            for (const QByteArray &line : header.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < headerEnd + 4 + length)
                return;
            const QByteArray firstLine = header.left(header.indexOf('\r'));
            const QByteArray path = firstLine.split(' ').value(1);
            const QByteArray body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            handle(socket, QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1)), body);
        }
    }

    // The index is taken under the lock before intercept runs, so the first request of an op sees
    // 0.
    void handle(QTcpSocket *socket, const QString &op, const QByteArray &body)
    {
        // A body that is not JSON becomes an empty object, which serve answers with the no-account
        // error.
        OrderedJson request = parseJson(body).value_or(OrderedJson::object());
        int index;
        {
            QMutexLocker lock(&m_owner->m_lock);
            index = m_owner->m_counts[op]++;
        }
        // Its destructor runs on every return below, drop and hold included, so m_last gets each
        // request that reaches here. Hold pushes a copy before the destructor moves request away.
        struct Keep { // the request is kept as the last of its operation once it is served
            TestSyncServer *owner; const QString &op; OrderedJson &request;
            ~Keep() { QMutexLocker lock(&owner->m_lock); owner->m_last[op] = std::move(request); }
        } keep{m_owner, op, request};
        if (m_owner->intercept)
            if (std::optional<CannedReply> canned = m_owner->intercept(op, request, index)) {
                if (canned->drop) {
                    socket->abort();
                    return;
                }
                // A push is stored, but the reply is thrown away and rewrite never sees it.
                if (canned->serveThenDrop) {
                    m_owner->serve(op, request);
                    socket->abort();
                    return;
                }
                // serve runs once silently and again inside respond. A repeated push finds its
                // revisions already stored, so the sent reply accepts none of them.
                if (canned->serveTwice) {
                    m_owner->serve(op, request);
                    respond(socket, op, request);
                    return;
                }
                if (canned->hold) {
                    m_held.push_back({socket, op, request});
                    m_owner->m_heldCount = int(m_held.size());
                    return;
                }
                // Any other canned reply is sent exactly as given.
                send(socket, canned->status, canned->body);
                return;
            }
        respond(socket, op, request);
    }

    // rewrite runs before the status is chosen, so adding or removing an "error" key also switches
    // between 400 and 200.
    void respond(QTcpSocket *socket, const QString &op, const OrderedJson &request)
    {
        OrderedJson reply = m_owner->serve(op, request);
        if (m_owner->rewrite)
            m_owner->rewrite(op, reply);
        const int status = reply.contains("error") ? 400 : 200;
        const std::string text = reply.dump();
        send(socket, status, QByteArray(text.data(), qsizetype(text.size())));
    }

    static void send(QTcpSocket *socket, int status, const QByteArray &body)
    {
        // The reason phrase is always X. Keep-alive lets one socket carry many requests, which
        // readFrom's loop handles.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                         "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
        out += body;
        socket->write(out);
    }

    TestSyncServer *m_owner;
    QTcpServer *m_server = nullptr;
    // Unconsumed bytes per socket. An entry is made on first read and removed when its socket is
    // destroyed.
    std::map<QTcpSocket *, QByteArray> m_buffers;
    struct Held {
        QPointer<QTcpSocket> socket;
        QString op;
        OrderedJson request;
    };
    std::vector<Held> m_held;
};

TestSyncServer::TestSyncServer()
{
    // The thread must run before the blocking invoke, which otherwise waits for an event loop that
    // never starts. port is captured by reference, and the blocking call returns only after listen
    // has set it.
    m_thread.start();
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    quint16 port = 0;
    QMetaObject::invokeMethod(m_worker, [this, &port] { port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TestSyncServer::~TestSyncServer()
{
    // The worker is deleted on its own thread, taking its server and sockets with it, before the
    // loop is stopped.
    QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TestSyncServer::releaseHeld()
{
    // Queued, so this returns at once; heldCount drops to 0 only when the worker runs it.
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->releaseHeld(true); }, Qt::QueuedConnection);
}

void TestSyncServer::dropHeld()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->releaseHeld(false); }, Qt::QueuedConnection);
}

std::map<std::string, TestSyncServer::Item> TestSyncServer::items(const QString &accountKey) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_accounts.find(accountKey.toStdString());
    // Returns a copy, readable after the lock is released; an unknown key gives an empty map.
    return it == m_accounts.end() ? std::map<std::string, Item>() : it->second.items;
}

int TestSyncServer::count(const QString &op) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_counts.find(op);
    return it == m_counts.end() ? 0 : it->second;
}

std::optional<OrderedJson> TestSyncServer::lastRequest(const QString &op) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_last.find(op);
    if (it == m_last.end())
        return std::nullopt;
    return it->second;
}

int TestSyncServer::storedItems() const
{
    QMutexLocker lock(&m_lock);
    int n = 0;
    for (const auto &[key, account] : m_accounts)
        n += int(account.items.size());
    return n;
}

qint64 TestSyncServer::sequence() const
{
    QMutexLocker lock(&m_lock);
    qint64 seq = 0;
    for (const auto &[key, account] : m_accounts)
        seq = std::max(seq, account.seq);
    return seq;
}

OrderedJson TestSyncServer::serve(const QString &op, const OrderedJson &request)
{
    // The lock is held for the whole call, so the test thread never sees a request half applied.
    QMutexLocker lock(&m_lock);
    OrderedJson reply = OrderedJson::object();
    if (!request.contains("account_key") || !request["account_key"].is_string()
        || request["account_key"].get<std::string>().empty()) {
        reply["error"] = "No account.";
        return reply;
    }
    // An unseen key creates an empty, not-ready account, so even a state request adds it.
    Account &account = m_accounts[request["account_key"].get<std::string>()];
    if (op == QLatin1String("state")) {
        reply["ready"] = account.ready;
        if (account.ready) {
            reply["salt"] = account.salt;
            reply["verifier"] = account.verifier;
        }
    } else if (op == QLatin1String("init")) {
        if (account.ready && !request.value("reset", false)) {
            reply["error"] = "The sync space exists.";
            return reply;
        }
        // A reset empties the items but keeps account.seq, so later pushes number above every
        // sequence handed out before.
        if (request.value("reset", false))
            account.items.clear();
        account.ready = true;
        account.salt = request.value("salt", std::string());
        account.verifier = request.value("verifier", std::string());
    } else if (op == QLatin1String("pull")) {
        // Items are mapped by key, so those newer than since are gathered and sorted by seq. With
        // pageSize 2 and items at 3, 5 and 7, since 0 returns 3 and 5 with seq 5 and more true.
        // Since 5 then returns 7, and on this last page seq rises to account.seq.
        const qint64 since = request.value("since", qint64(0));
        std::vector<std::pair<qint64, const std::pair<const std::string, Item> *>> after;
        for (const auto &entry : account.items)
            if (entry.second.seq > since)
                after.push_back({entry.second.seq, &entry});
        std::sort(after.begin(), after.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        OrderedJson items = OrderedJson::array();
        qint64 seq = since;
        const size_t n = std::min(after.size(), size_t(pageSize));
        for (size_t i = 0; i < n; ++i) {
            OrderedJson item = OrderedJson::object();
            item["k"] = after[i].second->first;
            item["del"] = after[i].second->second.del;
            item["blob"] = after[i].second->second.blob;
            items.push_back(std::move(item));
            seq = after[i].first;
        }
        if (n == after.size())
            seq = std::max(seq, account.seq);
        reply["verifier"] = account.ready ? OrderedJson(account.verifier) : OrderedJson(nullptr);
        reply["items"] = std::move(items);
        reply["seq"] = seq;
        reply["more"] = n < after.size();
    } else if (op == QLatin1String("push")) {
        OrderedJson accepted = OrderedJson::array();
        const auto items = request.find("items");
        if (items == request.end() || !items->is_array()) {
            reply["error"] = "No items.";
            return reply;
        }
        for (const OrderedJson &item : *items) {
            const std::string k = item.value("k", std::string());
            const qint64 rev = item.value("rev", qint64(0));
            auto it = account.items.find(k);
            // An item is skipped when its stored rev is equal or higher. A missing k or rev counts
            // as the empty key or 0, and a new key is stored even at rev 0.
            if (it != account.items.end() && it->second.rev >= rev)
                continue; // only a newer revision is stored
            // Each accepted item takes the next account sequence, so items accepted in one push
            // get consecutive numbers.
            account.items[k] = Item{++account.seq, rev, item.value("del", false), item.value("blob", std::string())};
            accepted.push_back(k);
        }
        reply["accepted"] = std::move(accepted);
        // seq is the account's latest even when nothing was accepted.
        reply["seq"] = account.seq;
    } else {
        reply["error"] = "Unknown operation.";
    }
    return reply;
}
