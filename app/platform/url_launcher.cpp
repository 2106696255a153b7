#include "platform/url_launcher.h"

#include <QDebug>
#include <QDesktopServices>

namespace {
class SystemUrlLauncher final : public UrlLauncher {
public:
    void openUrl(const QUrl &url) override
    {
        // Only the scheme: the link may hold a customer's phone number and message.
        if (!QDesktopServices::openUrl(url))
            qWarning().noquote() << "Could not open a" << url.scheme() << "link";
    }
};
} // namespace

UrlLauncher &systemUrlLauncher()
{
    static SystemUrlLauncher system;
    return system;
}
