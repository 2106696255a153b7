#pragma once

#include "model/secure_store.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The value stored under the key; nothing when there is none or the read fails in any way.
QCoro::Task<std::optional<QString>> secureRead(SecureStore &store, QString key);

// Where the installation's identifier lives in the secure store.
inline const QString deviceIdStoreKey = QStringLiteral("wq.device.v1");

// The installation's identifier, made once from 24 secure random bytes (32 base64url
// characters) and kept under "wq.device.v1"; a malformed stored value is replaced.
// Throws when a new identifier cannot be drawn or stored.
QCoro::Task<QString> deviceId(SecureStore &store);
