#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

#include "engine/app_controller.h"

// A burst of local changes leads to one sync this long after the last of them.
inline constexpr std::chrono::seconds syncDebounceDelay{8};
// The delays in force; tests shorten them.
struct SyncDelays {
    std::chrono::milliseconds debounce = syncDebounceDelay;
    std::chrono::milliseconds periodic = std::chrono::seconds(600);
};
SyncDelays &syncDelays();

// The controller's sync control under the names the settings card and the tests call.
inline void scheduleSyncAfterChange(AppController *controller, const QStringList &keys)
{
    controller->scheduleSyncAfterChange(keys);
}
inline QCoro::Task<> syncNow(AppController *controller) { return controller->syncNow(); }
inline QCoro::Task<> turnOnSync(AppController *controller, QString password, bool reset, QString accountKey = {})
{
    return controller->turnOnSync(std::move(password), reset, std::move(accountKey));
}
inline QCoro::Task<> turnOffSync(AppController *controller) { return controller->turnOffSync(); }
inline void startPeriodicSync(AppController *controller) { controller->startPeriodicSync(); }
