#include "store/json_document.h"


QCoro::Task<std::optional<QByteArray>> readJsonDocumentBytes(DataFolder &folder, QString storeName)
{
    std::optional<QByteArray> bytes = co_await readDocumentBytes(folder, std::move(storeName));
    // Parsed from the bytes, without a detour through UTF-16: the parser checks UTF-8 itself
    // (anything outside strings must be ASCII, strings must be well-formed), but it would
    // skip a byte-order mark.
    if (!bytes || bytes->isEmpty() || bytes->startsWith("\xEF\xBB\xBF"))
        co_return std::nullopt;
    co_return bytes;
}

QCoro::Task<std::optional<OrderedJson>> readJsonDocument(DataFolder &folder, QString storeName)
{
    const std::optional<QByteArray> bytes = co_await readJsonDocumentBytes(folder, std::move(storeName));
    if (!bytes)
        co_return std::nullopt;
    co_return parseJson(*bytes);
}

