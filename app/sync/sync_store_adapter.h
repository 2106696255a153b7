#pragma once

#include "sync/sync_shadow.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class AppController;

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

// The store as sync sees it, for one run.
class SyncStoreAdapter {
public:
    explicit SyncStoreAdapter(AppController *controller) : m_controller(controller) {}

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

    AppController *controller() const { return m_controller; }

private:
    AppController *m_controller;
};

// The compact text of a record's values (without "id"), as the store writes them.
QByteArray recordDocumentText(const class Values &values);
