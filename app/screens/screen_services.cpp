/*
 * Keeps one process-wide ScreenServices, default-filled until a ScreenServicesScope installs
 * another for its lifetime. pageHost reads the current one's host.
 */
#include "screens/screen_services.h"

#include "screens/page_host.h"

namespace {
ScreenServices &installed()
{
    static ScreenServices services;
    return services;
}
} // namespace

const ScreenServices &screenServices()
{
    return installed();
}

PageHost *pageHost()
{
    return installed().pageHost;
}

ScreenServicesScope::ScreenServicesScope(ScreenServices services) : ScopedOverride(installed(), std::move(services)) {}
