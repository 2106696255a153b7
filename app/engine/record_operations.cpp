/*
 * Holds the controller's record operations: save, remove and sample data. Each one changes the
 * in-memory store first and then ends in persist(). persist() takes the dirty keys present at that
 * moment and writes each document through the write queue in turn, collecting failures instead of
 * stopping at the first one. Failed keys are marked again ahead of any marks made meanwhile, and
 * one translated UserError lists every failure.
 */
#include "engine/record_operations.h"

#include "model/accessors.h"
#include "model/async.h"
#include "model/deletion_plan.h"
#include "store/document_write_queue.h"
#include "text/language.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <exception>

namespace {
// Puts keys back in front of the marks made meanwhile, keeping their order.
void markAgain(RecordStore &store, const QStringList &keys)
{
    // For example, failed keys [a, b] and later marks [c] become [a, b, c]. Retries come first,
    // keeping the original order.
    const QStringList later = store.dirty.keys();
    store.dirty.clear();
    for (const QString &key : keys)
        store.dirty.add(key);
    for (const QString &key : later)
        store.dirty.add(key);
}
} // namespace

QCoro::Task<> AppController::persist()
{
    const QStringList keys = m_store.dirty.keys();
    // Clearing before the first wait means that marks made while documents are being written wait
    // for the next persist.
    m_store.dirty.clear();
    DocumentWriteQueue &queue = writeQueue();
    // One document that cannot be written never holds back the others.
    QStringList failed;
    QStringList reasons;
    for (const QString &key : keys) {
        std::exception_ptr error;
        try {
            co_await queue.write(key);
        } catch (...) {
            error = std::current_exception();
        }
        // The error is recorded and the loop goes on to the remaining keys.
        if (error) {
            failed.append(key);
            reasons.append(documentStoreName(key) + QStringLiteral(": ") + userFacingMessage(error));
        }
    }
    if (!failed.isEmpty()) {
        // Nothing changed may be lost while the program runs: the next persist tries the
        // failed documents again.
        markAgain(m_store, failed);
        throw UserError(translate(QStringLiteral("Your changes could not be saved: {error}"),
                                  {{QStringLiteral("error"), reasons.join(QStringLiteral("; "))}}));
    }
    // This is reached only when every write succeeded. An empty persist still notifies but
    // announces no keys.
    if (!keys.isEmpty())
        Q_EMIT persisted(keys);
    notify();
}

QCoro::Task<Record> AppController::save(Record &record)
{
    RecordStore &store = m_store;
    const CollectionDefinition &collection = collectionDefinitionOf(*m_definition, record.collection);
    // A number is drawn only for a new record whose collection has a prefix and whose number is
    // still empty. It stays in the caller's record even if a later check throws.
    if (recordIsNew(store, record) && collection.numberPrefix && textValue(record, u"number").isEmpty())
        record.set(QStringLiteral("number"), nextNumber(store, collection.key, *collection.numberPrefix));
    for (const FieldDefinition &field : collection.fields) {
        // A value that is only whitespace counts as missing.
        if (field.required && textValue(record, field.key).trimmed().isEmpty())
            throw UserError(translate(QStringLiteral("{field} is required."),
                                      {{QStringLiteral("field"), translate(field.label)}}));
    }
    if (collection.validate) {
        if (const std::optional<QString> message = collection.validate(record, store))
            throw UserError(translate(*message));
    }
    // A copy is stored and returned, so the caller's record is not touched after the wait.
    Record saved = record;
    store.putRecord(saved);
    co_await persist();
    co_return saved;
}

QCoro::Task<> AppController::remove(Record record)
{
    const AppDefinition &definition = *m_definition;
    RecordStore &store = m_store;

    // The plan is taken before anything is removed, so blocking references are checked against the
    // whole store.
    const DeletionPlan plan = deletionPlan(definition, store, record);
    if (!plan.blocking.isEmpty()) {
        const RecordReference &first = plan.blocking.first();
        throw UserError(translate(
            QStringLiteral("This record is used by {n} other records ({what} {name}). Delete or change those first."),
            {{QStringLiteral("n"), QString::number(plan.blocking.size())},
             {QStringLiteral("what"), translateForSentence(first.collection->singularLabel)},
             {QStringLiteral("name"), recordTitle(definition, store, &first.record)}}));
    }
    // The deepest first, so that a document written before an interruption never names a
    // record that is already gone.
    for (auto level = plan.levels.crbegin(); level != plan.levels.crend(); ++level)
        for (const Record &child : *level)
            store.removeRecord(child);
    // The record itself goes last, after all its descendants.
    store.removeRecord(record);
    co_await persist();
}

QCoro::Task<> AppController::addSampleData()
{
    if (m_definition->sampleData)
        m_definition->sampleData(m_store);
    // Every collection is marked, whether or not the sample data touched it, so all of them are
    // written.
    for (const CollectionDefinition &collection : m_definition->collections)
        m_store.dirty.add(collection.key);
    co_await persist();
}
