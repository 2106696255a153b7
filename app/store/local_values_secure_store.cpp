/*
 * Keeps a chosen set of plain keys in the keyring when it can be reached, and otherwise in a JSON
 * object file in the data folder; every other key goes straight to the keyring. m_values is the
 * in-memory copy of that file, shared by read, write, remove and saveFile. loadFile fills m_values
 * at most once per object. When the file holds something other than a readable JSON object, it
 * marks it foreign, and the file is then never rewritten. saveFile lets one write run at a time
 * and folds requests that come during it into one more pass.
 */
#include "store/local_values_secure_store.h"

#include "model/logging.h"

#include <QFile>
#include <QJsonDocument>

#include <exception>

LocalValuesSecureStore::LocalValuesSecureStore(std::unique_ptr<SecureStore> keyring, QString appId,
                                               QSet<QString> plainKeys)
    : m_keyring(std::move(keyring)), m_folder(createDataFolder(appId)), m_plainKeys(std::move(plainKeys))
{
}

QCoro::Task<bool> LocalValuesSecureStore::loadFile()
{
    // The path is awaited before the m_loaded check, so nothing suspends between testing and
    // setting the flag, and a second caller cannot read the file again.
    const QString path = co_await documentFile(m_folder, storeName);
    // Read once, with no wait between the check and the read: the first caller fills it.
    if (!m_loaded) {
        m_loaded = true;
        const DocumentFile file = readDocumentFile(path);
        if (file.state == DocumentFile::State::read) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
            if (error.error == QJsonParseError::NoError && document.isObject())
                m_values = document.object();
            else
                m_foreign = true;
        } else if (file.state != DocumentFile::State::absent) {
            // Any state other than read or absent counts as foreign; an absent file starts empty
            // and may be written.
            m_foreign = true;
        }
        if (m_foreign)
            qCWarning(lcStore).noquote() << "The file of local values cannot be read; it is left as it is:" << path;
    }
    // True means the file may be replaced with m_values.
    co_return !m_foreign;
}

QCoro::Task<> LocalValuesSecureStore::saveFile()
{
    // One write at a time; one asked for meanwhile writes the values as they are then.
    if (m_writing) {
        // The running loop sees this flag and writes again with m_values as they are by then.
        m_writeAgain = true;
        co_return;
    }
    m_writing = true;
    // A failure from any pass is held until the loop ends and rethrown only after m_writing is
    // cleared, so later saves are not shut out.
    std::exception_ptr failure;
    do {
        m_writeAgain = false;
        try {
            co_await writeDocumentBytes(m_folder, storeName, QJsonDocument(m_values).toJson(QJsonDocument::Compact));
            // Owner-only, even when someone opened up an older file.
            const QString path = co_await documentFile(m_folder, storeName);
            // Permissions are set after every write, not only when the file is created.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } catch (...) {
            failure = std::current_exception();
        }
    } while (m_writeAgain);
    m_writing = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>> LocalValuesSecureStore::read(QString key)
{
    // For other keys, keyring errors reach the caller.
    if (!m_plainKeys.contains(key))
        co_return co_await m_keyring->read(key);
    // For plain keys, a keyring error is only logged and the file is consulted instead.
    try {
        if (std::optional<QString> value = co_await m_keyring->read(key))
            co_return value;
    } catch (const std::exception &e) {
        qCInfo(lcStore).noquote() << "Reading" << key << "from the file of local values:" << e.what();
    }
    // A foreign file yields nothing, even if it may hold the key.
    if (!co_await loadFile())
        co_return std::nullopt;
    const QJsonValue value = m_values.value(key);
    // A missing key or a non-string value reads as no value.
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> LocalValuesSecureStore::write(QString key, QString value)
{
    if (!m_plainKeys.contains(key)) {
        co_await m_keyring->write(key, value);
        co_return;
    }
    bool stored = false;
    try {
        co_await m_keyring->write(key, value);
        stored = true;
    } catch (const std::exception &e) {
        qCInfo(lcStore).noquote() << "Keeping" << key << "in the file of local values:" << e.what();
    }
    // When the keyring took the value, a foreign file is simply left alone; otherwise the value
    // would be lost, so the write fails rather than replace the file.
    if (!co_await loadFile()) {
        if (stored)
            co_return;
        throw std::runtime_error("The file of local values cannot be read, so it is not replaced");
    }
    if (stored) {
        // The keyring holds it now; an older value in the file would come back without it.
        if (m_values.contains(key)) {
            m_values.remove(key);
            co_await saveFile();
        }
        co_return;
    }
    // Reached only when the keyring write failed.
    m_values.insert(key, value);
    co_await saveFile();
}

QCoro::Task<> LocalValuesSecureStore::remove(QString key)
{
    if (!m_plainKeys.contains(key)) {
        co_await m_keyring->remove(key);
        co_return;
    }
    // A keyring failure is only logged, and the file's copy is still removed below.
    try {
        co_await m_keyring->remove(key);
    } catch (const std::exception &e) {
        qCInfo(lcStore).noquote() << "Removing" << key << "from the keyring failed:" << e.what();
    }
    if (co_await loadFile() && m_values.contains(key)) {
        m_values.remove(key);
        co_await saveFile();
    }
}
