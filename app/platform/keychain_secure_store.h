#pragma once

#include "model/secure_store.h"

// The user's keyring through QtKeychain. Never falls back to a plain-text file: without a
// keyring, reads and writes fail with SecureStoreUnavailable (and secureRead turns a failed
// read into nothing).
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service) : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
