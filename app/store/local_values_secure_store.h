#pragma once

// The keyring with a place for the few values that are no secret (the language choice, the
// device id): when the keyring cannot be reached they are kept in an owner-only file of the
// data folder and read back from there, so a desktop without a keyring still remembers
// them. Every other key, the sync keys among them, goes to the keyring alone.

#include "store/data_folder.h"
#include "model/secure_store.h"

#include <QJsonObject>
#include <QSet>

class LocalValuesSecureStore : public SecureStore {
public:
    // The file lies in the data folder of the app id.
    LocalValuesSecureStore(std::unique_ptr<SecureStore> keyring, QString appId, QSet<QString> plainKeys);

    // Plain keys: the keyring's value, else the file's. Others: the keyring's.
    QCoro::Task<std::optional<QString>> read(QString key) override;
    // Plain keys: to the keyring, else (it failed) to the file. Others: to the keyring.
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The file's name in the data folder ("local-values.json.json").
    static inline const QString storeName = QStringLiteral("local-values.json");

private:
    // Reads the file once; false when it holds what we did not write, which is then kept.
    QCoro::Task<bool> loadFile();
    QCoro::Task<> saveFile();

    std::unique_ptr<SecureStore> m_keyring;
    DataFolder m_folder;
    QSet<QString> m_plainKeys;
    QJsonObject m_values;
    bool m_loaded = false;
    bool m_foreign = false;
    bool m_writing = false;
    bool m_writeAgain = false;
};
