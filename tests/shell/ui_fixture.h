#pragma once

#include "support/qml_warning_trap.h"

// One process-wide UI environment for the shell tests: a controller with a small
// definition, a fake system appearance and the QML singletons, plus a QML-warning trap.

#include "model/definitions.h"
#include "ui/ui_setup.h"

#include <QQuickView>
#include <QStringList>

#include <memory>

class AppController;
class QQmlEngine;
class SystemAppearance;

// Cars (a choice and a money field), costs (not in navigation), deals, customers, and
// one report unless withReports is false.
AppDefinition shellTestDefinition(bool withReports = true);

struct UiEnvironment {
    static UiEnvironment &get();

    AppDefinition definition;
    AppController *controller = nullptr;
    SystemAppearance *appearance = nullptr;
    UiServices ui;
    QQmlEngine *engine = nullptr;

    // Back to the state of a fresh start: not loaded, English, light.
    void reset();
};

// Collects every QML warning (binding loops, type errors, unknown properties) while alive.

// Appends its label to a list each time its slot runs: records the order of signals.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    SignalRecorder(QString label, QStringList *list) : m_label(std::move(label)), m_list(list) {}
public Q_SLOTS:
    void record() { m_list->append(m_label); }

private:
    QString m_label;
    QStringList *m_list;
};

// A view on the shared engine showing AppRoot at the given size.
std::unique_ptr<QQuickView> showAppRoot(int width, int height);

// The first object below root (items, popups and their contents) with that objectName.
QObject *findObject(QObject *root, const QString &name);
