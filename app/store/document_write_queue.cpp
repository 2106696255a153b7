#include "store/document_write_queue.h"

#include "model/json.h"
#include "store/data_folder.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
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

struct TogetherOutcome {
    QList<std::optional<QString>> keptPaths;
    std::exception_ptr error;
};

// On the worker: every document staged and flushed first, then the commit marker, then the
// renames (see restoreCommitMarker). A failed rename undoes the ones before it from the
// old bytes read beforehand, then drops the marker.
TogetherOutcome replaceTogether(const QString &directory, const QList<DocumentTarget> &targets,
                                const QList<std::pair<QString, QByteArray>> &documents)
{
    TogetherOutcome outcome;
    outcome.keptPaths.resize(targets.size());
    try {
        std::vector<std::unique_ptr<DocumentFileWriter>> writers;
        QList<StagedFile> staged;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const QByteArray &bytes = documents[i].second;
            writers.push_back(std::make_unique<DocumentFileWriter>(targets[i], QString(restoreStagedSuffix)));
            writers.back()->write(std::string_view(bytes.constData(), size_t(bytes.size())));
            writers.back()->flush();
            staged.append(stagedFile(targets[i].path + restoreStagedSuffix, bytes));
        }
        QList<DocumentFile> old;
        for (const DocumentTarget &target : targets)
            old.append(readDocumentFile(target.path));
        writeRestoreCommitMarker(directory, staged);
        for (qsizetype i = 0; i < targets.size(); ++i) {
            try {
                writers[size_t(i)]->commit(outcome.keptPaths[i]);
            } catch (...) {
                // The staged files not yet renamed go first, so that a start after a kill
                // finds nothing to roll forward.
                writers.clear();
                for (qsizetype j = 0; j < i; ++j) {
                    try {
                        if (old[j].state == DocumentFile::State::absent) {
                            QFile::remove(targets[j].path);
                        } else if (old[j].state == DocumentFile::State::read) {
                            DocumentTarget back = targets[j];
                            back.keepFirst = false;
                            DocumentFileWriter undo(back);
                            undo.write(std::string_view(old[j].bytes.constData(), size_t(old[j].bytes.size())));
                            std::optional<QString> unused;
                            undo.commit(unused);
                        }
                    } catch (...) {
                        // The first failure is the one reported.
                    }
                }
                removeRestoreCommitMarker(directory);
                throw;
            }
        }
        removeRestoreCommitMarker(directory);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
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

DocumentWriteQueue::DocumentWriteQueue(DataFolder &folder, RecordStore &store, QObject *parent)
    : QObject(parent), m_folder(folder), m_store(store)
{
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
        // The folder and the store are read here, on the UI thread; the worker gets copies.
        DataFolder &folder = m_folder;
        const DocumentTarget target = co_await documentTarget(folder, documentStoreName(key));
        QFuture<DocumentReplacement> written =
            QtConcurrent::run([buffer = m_buffer, source = documentSource(m_store, key), target]() mutable {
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

QCoro::Task<> DocumentWriteQueue::writeTogether(QList<std::pair<QString, QByteArray>> documents)
{
    co_await Turn{this};
    try {
        DataFolder &folder = m_folder;
        const QString directory = co_await dataDirectory(folder);
        QList<DocumentTarget> targets;
        for (const auto &document : documents)
            targets.append(co_await documentTarget(folder, documentStoreName(document.first)));
        QFuture<TogetherOutcome> written = QtConcurrent::run([directory, targets, documents = std::move(documents)] {
            return replaceTogether(directory, targets, documents);
        });
        const TogetherOutcome outcome = co_await written;
        for (qsizetype i = 0; i < targets.size(); ++i)
            if (outcome.keptPaths[i])
                finishReplacement(folder, targets[i], DocumentReplacement{outcome.keptPaths[i], {}});
        if (outcome.error)
            std::rethrow_exception(outcome.error);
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
    case DocumentSource::Kind::counters: writeJsonCounters(out, source.counters); break;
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

QByteArray documentText(const RecordStore &store, const QString &key)
{
    JsonBuffer out;
    writeDocumentJson(out, documentSource(store, key));
    return QByteArray(out.data(), qsizetype(out.size()));
}
