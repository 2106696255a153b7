#include "store/document_write_queue.h"

#include "model/json.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtConcurrentRun>

#include <string>

namespace {
// The text goes to the file in pieces of about this size: the buffer stays small, so a
// save touches little fresh memory and the bytes are still in the cache when written.
constexpr size_t documentPiece = 256 * 1024;
// Room made for one unusually large record is not kept.
constexpr size_t keptRoom = 4 * 1024 * 1024;

// On the worker: the text through the queue's buffer into the file. The source is let go
// before the bytes are flushed, so that a change of the store meanwhile copies nothing.
DocumentReplacement writeOnWorker(JsonBuffer &buffer, DocumentSource source, const DocumentTarget &target)
{
    DocumentReplacement replacement;
    try {
        DocumentFileWriter file(target);
        buffer.clear();
        buffer.reserve(2 * documentPiece);
        writeDocumentJson(buffer, source, [&file](JsonBuffer &text) {
            file.write(text.view());
            text.clear();
        });
        source = DocumentSource();
        file.commit(replacement.keptPath);
    } catch (...) {
        replacement.error = std::current_exception();
    }
    buffer.clear();
    if (buffer.capacity() > keptRoom)
        buffer.release();
    return replacement;
}
} // namespace

struct DocumentWriteQueue::Turn {
    DocumentWriteQueue *queue;
    bool await_ready() const
    {
        if (queue->m_busy)
            return false;
        queue->m_busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiting) { queue->m_waiting.push_back(waiting); }
    void await_resume() const {}
};

DocumentWriteQueue::DocumentWriteQueue(AppController *controller) : QObject(controller), m_controller(controller) {}

void DocumentWriteQueue::release()
{
    if (m_waiting.empty()) {
        m_busy = false;
        // Checked again from the event loop: the persist run that wrote this document may
        // go on with its next one before then.
        QTimer::singleShot(0, this, [this] {
            if (!m_busy)
                Q_EMIT idle();
        });
        return;
    }
    // The turn passes straight to the next writer; it resumes from the event loop so that
    // a run of failing writes does not nest.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

QCoro::Task<> DocumentWriteQueue::write(QString key)
{
    co_await Turn{this};
    try {
        // The folder and the store are read here, on the UI thread; the worker gets copies.
        DataFolder &folder = m_controller->dataFolder;
        const DocumentTarget target = co_await documentTarget(folder, documentStoreName(key));
        QFuture<DocumentReplacement> written =
            QtConcurrent::run([buffer = m_buffer, source = documentSource(*m_controller->store, key), target]() mutable {
                return writeOnWorker(*buffer, std::move(source), target);
            });
        const DocumentReplacement replacement = co_await written;
        finishReplacement(folder, target, replacement);
    } catch (...) {
        release();
        throw;
    }
    release();
}

bool DocumentWriteQueue::waitUntilIdle(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (m_busy && !deadline.hasExpired()) {
        QEventLoop loop;
        connect(this, &DocumentWriteQueue::idle, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return !m_busy;
}

QString documentStoreName(const QString &key)
{
    if (key == RecordStore::settingsKey)
        return QStringLiteral("settings.json");
    if (key == RecordStore::countersKey)
        return QStringLiteral("counters.json");
    return key + QStringLiteral(".json");
}

DocumentSource documentSource(const RecordStore &store, const QString &key)
{
    DocumentSource source;
    if (key == RecordStore::settingsKey) {
        source.kind = DocumentSource::Kind::settings;
        source.settings = store.settings();
    } else if (key == RecordStore::countersKey) {
        source.kind = DocumentSource::Kind::counters;
        source.counters = store.counters();
    } else if (const Table *table = store.findTable(key)) {
        source.records = table->records();
    }
    return source;
}

void writeDocumentJson(JsonBuffer &out, const DocumentSource &source, const JsonDrain &drain)
{
    switch (source.kind) {
    case DocumentSource::Kind::settings: writeJsonObject(out, source.settings); break;
    case DocumentSource::Kind::counters: {
        out += '{';
        bool first = true;
        for (const auto &[name, value] : source.counters) {
            if (!first)
                out += ',';
            first = false;
            writeJsonString(out, name);
            out += ':';
            out += std::to_string(value);
        }
        out += '}';
        break;
    }
    case DocumentSource::Kind::collection: {
        out += '[';
        bool first = true;
        for (const Record &record : source.records) {
            if (!first)
                out += ',';
            first = false;
            writeRecordJson(out, record);
            if (drain && out.size() >= documentPiece)
                drain(out);
        }
        out += ']';
        break;
    }
    }
    if (drain)
        drain(out);
}

QByteArray documentText(const AppController &controller, const QString &key)
{
    JsonBuffer out;
    writeDocumentJson(out, documentSource(*controller.store, key));
    return QByteArray(out.data(), qsizetype(out.size()));
}
