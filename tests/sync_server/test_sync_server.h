#pragma once

// An in-process sync server on 127.0.0.1 for tests and benchmarks. It serves on a thread
// of its own, so a client on the UI thread is measured alone. Knobs change its replies.
// Its sockets keep the kernel's ordinary delayed acknowledgements, as servers do.

#include "model/json.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;

struct CannedReply {
    int status = 200;
    QByteArray body;
    bool drop = false; // close the connection without a reply
    bool hold = false; // serve the request only at releaseHeld()
    bool serveThenDrop = false; // serve the request (a push is stored), then close without the reply
    bool serveTwice = false;    // serve it, then answer as if it came again (as a proxy that resends it)

    // Answers the status with {"error": message}.
    static CannedReply refusal(int status, const std::string &message)
    {
        OrderedJson body = OrderedJson::object();
        body["error"] = message;
        const std::string text = body.dump();
        return CannedReply{status, QByteArray(text.data(), qsizetype(text.size()))};
    }
    static CannedReply storeThenDrop() { return CannedReply{200, {}, false, false, true}; }
    static CannedReply resent() { return CannedReply{200, {}, false, false, false, true}; }
};

class TestSyncServer {
public:
    TestSyncServer();
    ~TestSyncServer();

    QString baseAddress() const { return m_base; }

    // Knobs, read on the server's thread; set them before the requests they affect.
    // Replaces the reply to a request: the operation, its body and how many requests of
    // that operation came before it.
    std::function<std::optional<CannedReply>(const QString &op, const OrderedJson &request, int index)> intercept;
    // Changes a served reply before it is sent.
    std::function<void(const QString &op, OrderedJson &reply)> rewrite;
    int pageSize = 500;

    // Counts and bodies of what came, and the stored items (under the lock).
    int count(const QString &op) const;
    std::optional<OrderedJson> lastRequest(const QString &op) const;
    int storedItems() const;
    qint64 sequence() const;
    void releaseHeld();
    // Closes the held requests' connections without serving them.
    void dropHeld();
    int heldCount() const { return m_heldCount.load(); }

    struct Item {
        qint64 seq;
        qint64 rev;
        bool del;
        std::string blob;
    };
    struct Account {
        bool ready = false;
        std::string salt, verifier;
        qint64 seq = 0;
        std::map<std::string, Item> items; // by "k"
    };

    // The account's stored items by "k" (a copy, under the lock).
    std::map<std::string, Item> items(const QString &accountKey) const;

private:
    class Worker;
    friend class Worker;
    OrderedJson serve(const QString &op, const OrderedJson &request);

    mutable QMutex m_lock;
    std::map<std::string, Account> m_accounts;
    std::map<QString, int> m_counts;
    std::map<QString, OrderedJson> m_last;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::atomic<int> m_heldCount{0};
    QString m_base;
};
