/*
 * Builds and parses the JSON plaintext that sync seals inside each blob, with "key" first and
 * "json" second.
 */
#include "sync/sync_payload.h"

#include "model/json.h"

QByteArray syncPayloadText(const QString &key, const std::optional<QByteArray> &text)
{
    OrderedJson payload = OrderedJson::object();
    payload["key"] = key.toStdString();
    // A missing text becomes JSON null, which marks a deleted document.
    payload["json"] = text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
    const std::string plain = payload.dump();
    return QByteArray(plain.data(), qsizetype(plain.size()));
}

std::optional<PulledPayload> readSyncPayload(const QByteArray &plaintext)
{
    const std::optional<OrderedJson> payload = parseJson(plaintext);
    if (!payload || !payload->is_object())
        return std::nullopt;
    // Looked up with find: the const operator[] of a missing member is undefined.
    const auto key = payload->find("key");
    const auto json = payload->find("json");
    // The key's JSON type is not checked here: jsonTextForm is given whatever value "key" holds.
    if (key == payload->end() || json == payload->end() || !(json->is_string() || json->is_null()))
        return std::nullopt;
    PulledPayload out{jsonTextForm(*key), std::nullopt};
    // A null "json" keeps text empty, so the result reports a deletion.
    if (json->is_string())
        out.text = QByteArray::fromStdString(json->get<std::string>());
    return out;
}
