#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

class AppController;

// A burst of local changes leads to one sync this long after the last of them.
inline constexpr std::chrono::seconds syncDebounceDelay{8};
// The delays in force; tests shorten them.
struct SyncDelays {
    std::chrono::milliseconds debounce = syncDebounceDelay;
    std::chrono::milliseconds periodic = std::chrono::seconds(600);
};
SyncDelays &syncDelays();

// After the keys were written: starts the debounce over when sync is on, unless the write
// was the one a run made of the documents it applied.
void scheduleSyncAfterChange(AppController *controller, const QStringList &keys);
// One sync run; a request that comes while one runs is remembered and runs after it.
QCoro::Task<> syncNow(AppController *controller);
// Sets sync up, starts the periodic timer and runs once. Throws what set-up throws.
QCoro::Task<> turnOnSync(AppController *controller, QString password, bool reset, QString accountKey = {});
// Stops the timers and forgets the state and the keys; records stay.
QCoro::Task<> turnOffSync(AppController *controller);
// (Re)starts the periodic timer.
void startPeriodicSync(AppController *controller);
