#pragma once

#include <QObject>
#include <qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The QML singleton `Snackbar`: any part of the application shows a short message with
// show(text); the SnackbarHost on screen displays it for four seconds.
class Snackbar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Snackbar(QObject *parent) : QObject(parent) {}
    // The engine's own, as given to it (ui/qml_engine_objects.h).
    static Snackbar *create(QQmlEngine *engine, QJSEngine *);
    static constexpr int durationMs = 4000;
    Q_INVOKABLE void show(const QString &text) { Q_EMIT shown(text); }

Q_SIGNALS:
    void shown(const QString &text);
};
