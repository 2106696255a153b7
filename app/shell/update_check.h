#pragma once

// The update check: once per run and app id, the download server is asked for the version
// it publishes; a newer one than this build's is offered in the header.

#include "engine/published_version.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class HttpGetter;

inline constexpr std::chrono::seconds updateCheckTimeout{6};

// The download server's base address when it may be used: https, or http on this machine
// (tests). A trailing slash is dropped. Nothing otherwise.
std::optional<QString> usableServerBase(const QString &base);
// base + "/downloads/" + appId + ".version" and + "-setup.exe".
QUrl publishedVersionUrl(const QString &base, const QString &appId);
QUrl installerDownloadLink(const QString &base, const QString &appId);

// One request; the trimmed published version when it is newer than this build's, nothing
// on any failure (never throws, logs nothing).
QCoro::Task<std::optional<QString>> fetchPublishedVersion(HttpGetter *http, QString base, QString appId);

// The result of one app id's check, shared by every header that shows it.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    UpdateCheck(QString base, QString appId) : m_base(std::move(base)), m_appId(std::move(appId)) {}

    bool isDone() const { return m_done; }
    // The newer published version; nothing while checking and when there is none.
    const std::optional<QString> &newerVersion() const { return m_version; }
    QUrl installerLink() const { return installerDownloadLink(m_base, m_appId); }

    void finish(std::optional<QString> version);

Q_SIGNALS:
    void finished();

private:
    QString m_base;
    QString m_appId;
    bool m_done = false;
    std::optional<QString> m_version;
};

// The process-wide check of the app id: the first call starts the request with the screen
// services' getter and server; every later call, also after a failure, gets the same
// check. The check lives for the rest of the process.
UpdateCheck *checkForUpdateOnce(const QString &appId);
