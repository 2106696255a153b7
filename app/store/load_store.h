#pragma once

#include <QCoroTask>

class AppController;

// Builds a fresh store from the data folder's documents, swaps it in, sets up the
// language and announces the loaded state. A counter that is not a number fails the load
// and leaves the controller's store as it was.
QCoro::Task<> loadStore(AppController *controller);
