#pragma once

#include "shell/app_services.h"

#include <chrono>

class AppController;
class QQuickView;

// The application's entry: builds the composition root (which starts loading without
// waiting for it) and puts the root view into the host's window. The services, and the
// controller they own, live until the process ends. Tests pass engine services of their
// own so that nothing reaches the user's keyring, and no getter so that nothing reaches
// the network.
AppServices *appMain(QQuickView *view, EngineServices engine = AppServices::platformEngineServices(),
                     std::unique_ptr<HttpGetter> http = AppServices::platformHttpGetter());

// How long the program waits at exit for the documents still being written.
inline constexpr std::chrono::seconds exitWriteLimit{10};

// Runs once the event loop has ended: writes what is still marked changed and keeps the
// event loop running until every document write has finished or `limit` has passed.
// True when nothing is left unwritten.
bool finishAppMain(AppController *controller, std::chrono::milliseconds limit = exitWriteLimit);
