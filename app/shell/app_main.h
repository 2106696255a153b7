#pragma once

#include <chrono>
#include <functional>
#include <memory>

class AppController;
class QQuickView;
class SecureStore;

// The application's entry: builds the process-wide objects, starts loading without
// waiting for it, installs the global hooks and puts the root view into the host's
// window. Returns the controller, which lives until the process ends.
AppController *appMain(QQuickView *view);

// Makes the secure store appMain installs: the user's keyring unless replaced. Test
// programs replace it so that they never reach the real keyring.
using SecureStoreMaker = std::function<std::unique_ptr<SecureStore>()>;
void setSecureStoreMaker(SecureStoreMaker maker);

// How long the program waits at exit for the documents still being written.
inline constexpr std::chrono::seconds exitWriteLimit{10};

// Runs once the event loop has ended: writes what is still marked changed and keeps the
// event loop running until every document write has finished or `limit` has passed.
// True when nothing is left unwritten.
bool finishAppMain(AppController *controller, std::chrono::milliseconds limit = exitWriteLimit);
