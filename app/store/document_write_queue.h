#pragma once

#include "model/json_buffer.h"
#include "model/record_store.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

struct DataFolder;

// Writes a store's documents into its data folder one at a time, in the order they were asked for, so
// two writes never share a temporary file. Each document is taken from the store when its
// turn comes, so the content taken last is what stays on disk; its text is built, written
// and flushed on a worker thread, through one buffer the queue keeps for all its writes.
class DocumentWriteQueue : public QObject {
    Q_OBJECT

public:
    // The folder and the store outlive the queue (the controller owns all three).
    DocumentWriteQueue(DataFolder &folder, RecordStore &store, QObject *parent);

    // Writes the document of one dirty key ("_settings", "_counters" or a collection key).
    QCoro::Task<> write(QString key);

    // Replaces several documents as one (a restore): every text is written to its
    // temporary file before any file is renamed, and a failure while renaming puts the
    // files already renamed back to their old bytes. Throws the first failure; then the
    // documents on disk are the old ones.
    QCoro::Task<> writeTogether(QList<std::pair<QString, QByteArray>> documents);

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

    DataFolder &m_folder;
    RecordStore &m_store;
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    // Used by the one write under way; shared, so that it lasts as long as a worker that
    // is still writing when the queue goes.
    std::shared_ptr<JsonBuffer> m_buffer = std::make_shared<JsonBuffer>();
};

// What one document is written from, taken from the store on the UI thread. The copies
// share the store's data, so taking one costs nothing, and a worker may read it while the
// store changes.
struct DocumentSource {
    enum class Kind { settings, counters, collection };
    Kind kind = Kind::collection;
    Values settings;
    Counters counters;
    QList<Record> records;
};
DocumentSource documentSource(const RecordStore &store, const QString &key);
// Appends the compact JSON text of the document to out. With a drain, out is handed to it
// whenever it holds a piece of the text, and at the end; the drain takes the bytes out.
using JsonDrain = std::function<void(JsonBuffer &)>;
void writeDocumentJson(JsonBuffer &out, const DocumentSource &source, const JsonDrain &drain = {});

// The compact JSON text of the document a dirty key names.
QByteArray documentText(const RecordStore &store, const QString &key);
// The store name the document of a dirty key is written under.
QString documentStoreName(const QString &key);
