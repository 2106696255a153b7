#include "platform/url_launcher.h"

#include "model/logging.h"

#include <QDesktopServices>

namespace {
class SystemUrlLauncher final : public UrlLauncher {
public:
    void openUrl(const QUrl &url) override
    {
        // Only the scheme: the link may hold a customer's phone number and message.
        if (!QDesktopServices::openUrl(url))
            qCWarning(lcPlatform).noquote() << "Could not open a" << url.scheme() << "link";
    }
};
} // namespace

UrlLauncher &systemUrlLauncher()
{
    static SystemUrlLauncher system;
    return system;
}
