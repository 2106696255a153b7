#pragma once

class AppController;
class QQuickView;

// The application's entry: builds the process-wide objects, starts loading without
// waiting for it, installs the global hooks and puts the root view into the host's
// window. Returns the controller, which lives until the process ends.
AppController *appMain(QQuickView *view);
