/*
 * Collects QML-related warnings through one process-wide Qt message handler that nested traps
 * share under a mutex. The first trap clears the list and installs the handler, keeping the
 * previous one; the last trap to go restores it.
 */
#include "support/qml_warning_trap.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

namespace {
QMutex warningsLock;
QStringList capturedWarnings;
int trapDepth = 0;
QtMessageHandler previousHandler = nullptr;

void trapHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    // A message counts as QML's by its logging category or by text naming a qrc:/ path or QML.
    const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js")
                         || category.startsWith(QLatin1String("qt.qml")) || message.contains(QLatin1String("qrc:/"))
                         || message.contains(QLatin1String("QML"));
    // Debug and info messages are never collected.
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) {
        QMutexLocker lock(&warningsLock);
        capturedWarnings.append(message);
    }
    // Every message is still passed on, so normal logging continues.
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

QmlWarningTrap::QmlWarningTrap()
{
    QMutexLocker lock(&warningsLock);
    if (trapDepth++ == 0) {
        capturedWarnings.clear();
        previousHandler = qInstallMessageHandler(trapHandler);
    }
}

QmlWarningTrap::~QmlWarningTrap()
{
    QMutexLocker lock(&warningsLock);
    if (--trapDepth == 0)
        qInstallMessageHandler(previousHandler);
}

QStringList QmlWarningTrap::warnings() const
{
    QMutexLocker lock(&warningsLock);
    return capturedWarnings;
}
