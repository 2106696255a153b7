/*
 * SyncError carries a sync failure for the user as a QString, while std::runtime_error holds a
 * std::string copy for code that catches std::exception. SyncMessages builds every fixed English
 * message that sync raises or records.
 */
#pragma once

#include <QString>

#include <stdexcept>

// A failure of sync shown to the user. The message is English and translated when shown.
class SyncError : public std::runtime_error {
public:
    // what() returns the UTF-8 conversion, and message() returns the original QString unchanged.
    explicit SyncError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

namespace SyncMessages {
inline QString noConnection() { return QStringLiteral("No connection. Sync will try again later."); }
inline QString failedWithStatus(int status)
{
    // For example, a status of 503 gives "Sync failed (503).".
    return QStringLiteral("Sync failed (%1).").arg(status);
}
inline QString unreadableReply() { return QStringLiteral("The sync server sent a reply that could not be read."); }
inline QString passwordTooShort() { return QStringLiteral("Use at least 8 characters."); }
inline QString wrongPassword() { return QStringLiteral("That is not the sync password set on your other device."); }
inline QString passwordChanged()
{
    return QStringLiteral("The sync password was changed on another device. Turn sync on again with the new password.");
}
inline QString keyringMissing() { return QStringLiteral("Sync needs the system keyring, which is not running."); }
inline QString badAccountKey() { return QStringLiteral("That is not a sync account key."); }
inline QString skippedDocument() { return QStringLiteral("A synced record could not be read and was skipped."); }
inline QString pullWithoutEnd()
{
    return QStringLiteral("The sync server kept sending more changes. Sync stopped and goes on from there next time.");
}
} // namespace SyncMessages
