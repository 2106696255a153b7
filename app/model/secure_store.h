#pragma once

// The platform's secure key-value store for the current user, behind one small interface:
// the keyring (QtKeychain) in the application, an in-memory store in tests.

#include "model/scoped_override.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The store cannot be reached at all: no keyring runs on this desktop.
class SecureStoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored value, or nothing when there is none. May throw when the store fails,
    // SecureStoreUnavailable when there is no store to ask.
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
    bool unavailable = false; // every call throws SecureStoreUnavailable, as with no keyring running
};

// The process-wide secure store; the composition root installs the keyring one, tests
// a MemorySecureStore. Until one is installed a MemorySecureStore is used.
SecureStore &secureStore();
// Makes the store (owned) the secure store while the scope lives.
class SecureStoreScope : ScopedOverride<std::unique_ptr<SecureStore>> {
public:
    explicit SecureStoreScope(std::unique_ptr<SecureStore> store);
};
