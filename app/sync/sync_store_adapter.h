#pragma once

#include "sync/sync_shadow.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct AppDefinition;
class RecordStore;

// Every document of the store as one run saw it: key, text and digest, in store order.
struct SyncSnapshot {
    QStringList keys;
    QList<QByteArray> texts;
    QList<QByteArray> digests;
    QHash<QString, qsizetype> index;
    // The changed set: keys whose digest differs from the shadow's, then the shadow's keys
    // the store no longer holds.
    QStringList changed;
    QSet<QString> changedMembers;

    std::optional<QByteArray> text(const QString &key) const
    {
        const auto it = index.constFind(key);
        if (it == index.cend())
            return std::nullopt;
        return texts[*it];
    }
};

// The store as sync sees it, for one run. The store object outlives the run (the
// controller replaces a store's contents in place); nothing taken from it is held across a
// wait.
class SyncStoreAdapter {
public:
    // `persistApplied` writes the documents the run applied (the controller's operation).
    SyncStoreAdapter(RecordStore &store, const AppDefinition &definition, std::function<QCoro::Task<>()> persistApplied)
        : m_store(store), m_definition(definition), m_persistApplied(std::move(persistApplied))
    {
    }

    // Taken on the UI thread at once (copies share the store's data); the texts, digests
    // and the changed set against the shadow are made on workers.
    QCoro::Task<SyncSnapshot> exportSyncSnapshot(SyncShadow shadow);
    // The document's present text; nothing when the store does not hold it.
    std::optional<QByteArray> liveText(const QString &key) const;
    // Applies one pulled document (nothing: deleted). False for a key the store does not
    // keep. Throws std::runtime_error for a text that is not what the document must be.
    bool applyRemoteDocument(const QString &key, const std::optional<QByteArray> &text);
    // Writes what the run applied; the controller's listeners take it as sync's own write.
    QCoro::Task<> persistApplied();

private:
    RecordStore &m_store;
    const AppDefinition &m_definition;
    std::function<QCoro::Task<>()> m_persistApplied;
};

// The compact text of a record's values (without "id"), as the store writes them.
QByteArray recordDocumentText(const class Values &values);
