#include "store/record_operations.h"

#include "model/accessors.h"
#include "model/async.h"
#include "model/deletion_plan.h"
#include "engine/app_controller.h"
#include "store/document_write_queue.h"
#include "text/language.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <exception>

namespace {
// Puts keys back in front of the marks made meanwhile, keeping their order.
void markAgain(RecordStore &store, const QStringList &keys)
{
    const QStringList later = store.dirty.keys();
    store.dirty.clear();
    for (const QString &key : keys)
        store.dirty.add(key);
    for (const QString &key : later)
        store.dirty.add(key);
}
} // namespace

QCoro::Task<> persist(AppController *controller)
{
    const QStringList keys = controller->store->dirty.keys();
    controller->store->dirty.clear();
    DocumentWriteQueue &queue = controller->writeQueue();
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
        if (error) {
            failed.append(key);
            reasons.append(documentStoreName(key) + QStringLiteral(": ") + userFacingMessage(error));
        }
    }
    if (!failed.isEmpty()) {
        // Nothing changed may be lost while the program runs: the next persist tries the
        // failed documents again.
        markAgain(*controller->store, failed);
        throw UserError(translate(QStringLiteral("Your changes could not be saved: {error}"),
                                  {{QStringLiteral("error"), reasons.join(QStringLiteral("; "))}}));
    }
    if (!keys.isEmpty())
        Q_EMIT controller->persisted(keys);
    controller->notify();
}

QCoro::Task<Record> saveRecord(AppController *controller, Record &record)
{
    RecordStore &store = *controller->store;
    const CollectionDefinition &collection = collectionDefinitionOf(*controller->definition, record.collection);
    if (recordIsNew(store, record) && collection.numberPrefix && textValue(record, u"number").isEmpty())
        record.set(QStringLiteral("number"), nextNumber(store, collection.key, *collection.numberPrefix));
    for (const FieldDefinition &field : collection.fields) {
        if (field.required && textValue(record, field.key).trimmed().isEmpty())
            throw UserError(translate(QStringLiteral("{field} is required."),
                                      {{QStringLiteral("field"), translate(field.label)}}));
    }
    if (collection.validate) {
        if (const std::optional<QString> message = collection.validate(record, store))
            throw UserError(translate(*message));
    }
    Record saved = record;
    store.putRecord(saved);
    co_await persist(controller);
    co_return saved;
}

Record insertRecord(RecordStore &store, const QString &collection, const Values &values,
                    const std::optional<QString> &numberPrefix)
{
    Record record(collection, newRecordId(store), values);
    if (numberPrefix && textValue(record, u"number").isEmpty())
        record.set(QStringLiteral("number"), nextNumber(store, collection, *numberPrefix));
    store.putRecord(record);
    return record;
}

QCoro::Task<> deleteRecord(AppController *controller, Record record)
{
    const AppDefinition &definition = *controller->definition;
    RecordStore &store = *controller->store;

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
    store.removeRecord(record);
    co_await persist(controller);
}

QCoro::Task<> addSampleData(AppController *controller)
{
    if (controller->definition->sampleData)
        controller->definition->sampleData(*controller->store);
    for (const CollectionDefinition &collection : controller->definition->collections)
        controller->store->dirty.add(collection.key);
    co_await persist(controller);
}
