#pragma once

#include "sync/sync_shadow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The sync state document ("sync-state.json"). It never holds keys: "k" and "m" of older
// folders are read once (legacyKeys) and moved to the secure store.
struct SyncState {
    bool on = false;
    // The verifier as recorded at set-up; "v" absent and "v" null are both none.
    std::optional<QString> verifier;
    bool hasVerifierMember = false;
    std::optional<qint64> cursor;
    std::optional<SyncShadow> shadow;
    std::optional<QStringList> adopt;
    // Keys whose last push got no answer or was refused: the digest of the text pushed (empty
    // for a deletion). For every other key the shadow's digest is what this device last
    // pushed or pulled. Written as "exchanged" while it holds a key.
    std::optional<SyncShadow> exchanged;
    bool joined = false;
    std::optional<qint64> last;
    std::optional<QString> error;
    // Standard base64 of the keys in older documents.
    std::optional<QString> legacyK, legacyM;
    // Present members in the order they were first set.
    QStringList order;

    void mark(const QString &member)
    {
        if (!order.contains(member))
            order.append(member);
    }
    void unmark(const QString &member) { order.removeAll(member); }
    qint64 cursorOrZero() const { return cursor.value_or(0); }
};

// The compact JSON text of the state, members in their order.
QByteArray syncStateJson(const SyncState &state);
// The state a document text holds; nothing when the text is not strict JSON (see
// JsonCursor: nesting deeper than its limit included) or not an object. Members of
// another type than theirs are left out.
std::optional<SyncState> readSyncState(const QByteArray &utf8);
// The same, with an empty state for a text that holds none.
SyncState parseSyncState(const QByteArray &utf8);
