#pragma once

#include <QUrl>

// Opens a link in the application the system registers for it (browser, messaging app).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual void openUrl(const QUrl &url) = 0;
};

// The process-wide launcher; the system one unless a test installs its own.
UrlLauncher &urlLauncher();
// Installs a launcher (not owned); nullptr restores the system one.
void setUrlLauncher(UrlLauncher *launcher);
