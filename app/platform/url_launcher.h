#pragma once

#include <QUrl>

// Opens a link in the application the system registers for it (browser, messaging app).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual void openUrl(const QUrl &url) = 0;
};

// The system's launcher.
UrlLauncher &systemUrlLauncher();
