#pragma once

#include <QStringList>

// Collects the QML warnings logged while one exists (nested traps share one collection),
// so UI tests can fail on any of them: binding loops and type errors are faults.
class QmlWarningTrap {
public:
    QmlWarningTrap();
    ~QmlWarningTrap();
    QmlWarningTrap(const QmlWarningTrap &) = delete;
    QmlWarningTrap &operator=(const QmlWarningTrap &) = delete;
    QStringList warnings() const;
};
