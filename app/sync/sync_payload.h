#pragma once

// The plaintext inside a sync blob: {"key": document key, "json": its text or null}.

#include <QByteArray>
#include <QString>

#include <optional>

struct PulledPayload {
    QString key;
    std::optional<QByteArray> text; // none: deleted
};

// The compact JSON of one document's payload.
QByteArray syncPayloadText(const QString &key, const std::optional<QByteArray> &text);
// The document a decrypted payload names; nothing when it is not an object with a "key"
// and a "json" that is a string or null.
std::optional<PulledPayload> readSyncPayload(const QByteArray &plaintext);
