#pragma once

// A small app definition for the list screen's tests: cars (a choice, a reference, money and
// a badge), people (newest first, no choice field) and notes (no fields shown in lists, one
// computed column that is).

#include "model/definitions.h"
#include "engine/app_controller.h"
#include "text/translate.h"

#include <QHash>

#include <memory>

const AppDefinition &garageDefinition();

// A controller over a fresh store of the garage definition, loaded, without persistence.
std::unique_ptr<AppController> makeGarageController();

// Adds a record with the given values and returns its id.
QString addRecord(AppController &controller, const QString &collection, const QString &id, const Values &values);

// True once the value formatter gives the fixed display style (money with thousands
// separators); before that, cases that depend on it are skipped.

#include "text/translate.h"

// Installs a translation table for the scope of a test.
class ScopedTranslation {
public:
    explicit ScopedTranslation(QHash<QString, QString> table);

private:
    TranslateHookScope m_hook;
};
