#pragma once

#include <QObject>

// The QML singleton `Snackbar`: any part of the application shows a short message with
// show(text); the SnackbarHost on screen displays it for four seconds.
class Snackbar : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static constexpr int durationMs = 4000;
    Q_INVOKABLE void show(const QString &text) { Q_EMIT shown(text); }

Q_SIGNALS:
    void shown(const QString &text);
};
