#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>

class AppController;

// Writes the controller's documents one at a time, in the order they were asked for, so
// two writes never share a temporary file. Each document's text is built from the store
// when its turn comes, so the content taken last is what stays on disk.
class DocumentWriteQueue : public QObject {
    Q_OBJECT

public:
    explicit DocumentWriteQueue(AppController *controller);

    // The queue of the controller, made at its first use.
    static DocumentWriteQueue &of(AppController *controller);

    // Writes the document of one dirty key ("_settings", "_counters" or a collection key).
    QCoro::Task<> write(QString key);

    // True while a write runs or waits for its turn. A persist run going on to its next
    // document takes the queue again before control returns to the event loop.
    bool isBusy() const { return m_busy; }
    // Runs the event loop until no write is left or `limit` has passed; true when idle.
    bool waitUntilIdle(std::chrono::milliseconds limit);

Q_SIGNALS:
    // From the event loop, once no write runs or waits.
    void idle();

private:
    struct Turn;
    friend struct Turn;
    void release();

    AppController *m_controller;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

// The compact JSON text of the document a dirty key names, from the controller's store.
QByteArray documentText(const AppController &controller, const QString &key);
// The store name the document of a dirty key is written under.
QString documentStoreName(const QString &key);
