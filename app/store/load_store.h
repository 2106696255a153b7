#pragma once

#include <QCoroTask>

class AppController;

// Builds a fresh store from the data folder's documents, swaps it in, sets up the
// language and announces the loaded state.
QCoro::Task<> loadStore(AppController *controller);
