#pragma once

#include <QCoroTask>

class AppController;

// Chooses the interface language (stored choice, else the system's, else English) and
// loads its table. Awaited by loadStore.
QCoro::Task<> initLanguage(AppController *controller);
