#pragma once

// The dashboard's "Try with sample data" and the settings screen's "Add sample data": one
// run at a time, so a double click adds one set. The QML singleton `SampleData`.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AppController;

class SampleDataRunner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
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
