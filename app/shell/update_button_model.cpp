/*
 * Binds the update button to the shared check for its app id. Setting the id moves the connection
 * to that check's finished signal, and the properties read the check's result.
 */
#include "shell/update_button_model.h"

#include "platform/url_launcher.h"
#include "screens/screen_services.h"
#include "shell/update_check.h"

void UpdateButtonModel::setAppId(const QString &appId)
{
    if (appId == m_appId)
        return;
    m_appId = appId;
    if (m_check)
        disconnect(m_check, nullptr, this, nullptr);
    // An empty id means no check at all, so available stays false.
    m_check = appId.isEmpty() ? nullptr : checkForUpdateOnce(appId);
    if (m_check)
        connect(m_check, &UpdateCheck::finished, this, &UpdateButtonModel::resultChanged);
    Q_EMIT appIdChanged();
    Q_EMIT resultChanged();
}

bool UpdateButtonModel::available() const
{
    return m_check && m_check->newerVersion().has_value();
}

QString UpdateButtonModel::version() const
{
    return available() ? *m_check->newerVersion() : QString();
}

QString UpdateButtonModel::builtInVersion() const
{
    return ::builtInVersion();
}

void UpdateButtonModel::downloadUpdate()
{
    if (!available())
        return;
    // A launcher supplied by the screen services takes precedence over the system one.
    UrlLauncher *launcher = screenServices().urlLauncher;
    (launcher ? *launcher : systemUrlLauncher()).openUrl(m_check->installerLink());
}
