#pragma once

// The platform's secure key-value store for the current user, behind one small interface:
// the keyring (QtKeychain) in the application, an in-memory store in tests.

#include "model/scoped_override.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored value, or nothing when there is none. May throw when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries;
    bool failReads = false;  // every read throws, as an unreachable keyring does
    bool failWrites = false; // every write throws
};

// The process-wide secure store; the composition root installs the keyring one, tests
// a MemorySecureStore. Until one is installed a MemorySecureStore is used.
SecureStore &secureStore();
// Makes the store (owned) the secure store while the scope lives.
class SecureStoreScope : ScopedOverride<std::unique_ptr<SecureStore>> {
public:
    explicit SecureStoreScope(std::unique_ptr<SecureStore> store);
};
