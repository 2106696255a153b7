#include "store/document_write_queue.h"

#include "model/json.h"
#include "shell/app_controller.h"
#include "store/data_folder.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <string>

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

DocumentWriteQueue &DocumentWriteQueue::of(AppController *controller)
{
    if (auto *queue = controller->findChild<DocumentWriteQueue *>(QString(), Qt::FindDirectChildrenOnly))
        return *queue;
    return *new DocumentWriteQueue(controller);
}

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
        const QByteArray text = documentText(*m_controller, key);
        co_await writeDocumentBytes(m_controller->dataFolder, documentStoreName(key), text);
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

QByteArray documentText(const AppController &controller, const QString &key)
{
    const RecordStore &store = *controller.store;
    std::string out;
    if (key == RecordStore::settingsKey) {
        writeJsonObject(out, store.settings());
    } else if (key == RecordStore::countersKey) {
        out += '{';
        bool first = true;
        for (const auto &[name, value] : store.counters()) {
            if (!first)
                out += ',';
            first = false;
            writeJsonString(out, name);
            out += ':';
            out += std::to_string(value);
        }
        out += '}';
    } else {
        out += '[';
        if (const Table *table = store.findTable(key)) {
            bool first = true;
            for (const Record &record : *table) {
                if (!first)
                    out += ',';
                first = false;
                writeRecordJson(out, record);
            }
        }
        out += ']';
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}
