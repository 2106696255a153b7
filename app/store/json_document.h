#pragma once

#include "model/json.h"
#include "store/data_folder.h"

#include <QCoroTask>

#include <optional>


// The bytes of a stored document that may hold JSON: nothing when it is absent, empty or
// starts with a byte-order mark (which the decoded text keeps, so it is not JSON).
QCoro::Task<std::optional<QByteArray>> readJsonDocumentBytes(DataFolder &folder, QString storeName);

// The decoded JSON of a stored document; nothing when it is absent, empty, not strict
// UTF-8, starts with a byte-order mark or is not valid JSON. Never throws.
QCoro::Task<std::optional<OrderedJson>> readJsonDocument(DataFolder &folder, QString storeName);
