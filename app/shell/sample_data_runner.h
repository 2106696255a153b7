#pragma once

// The dashboard's "Try with sample data" and the settings screen's "Add sample data": one
// run at a time, so a double click adds one set. The QML singleton `SampleData`.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class AppController;
class QJSEngine;
class QQmlEngine;

class SampleDataRunner : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SampleData)
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    // The engine's own, as given to it (ui/qml_engine_objects.h).
    static SampleDataRunner *create(QQmlEngine *engine, QJSEngine *);
    SampleDataRunner(AppController *controller, QObject *parent);

    bool running() const { return m_running; }

    // Starts adding the sample records unless a run is under way, without waiting; a
    // failure is reported to the user.
    Q_INVOKABLE void add();
    // The run itself: completes once the records are written. Throws UserError when they
    // could not be; does nothing while another run is under way.
    QCoro::Task<> run();

Q_SIGNALS:
    void runningChanged();

private:
    void setRunning(bool running);

    QPointer<AppController> m_controller;
    bool m_running = false;
};
