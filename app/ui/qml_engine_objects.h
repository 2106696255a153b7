#pragma once

// The objects behind one QML engine's singletons. Whoever makes an engine hands them to it
// before the engine loads its first component; each singleton type's create() then reads
// its own here. So every engine (the program's, each test's) has singletons of its own, and
// none outlives the objects it stands for: the engine keeps no ownership of them.

#include <QObject>

class QJSEngine;
class QQmlEngine;

void provideQmlObject(QQmlEngine *engine, const QMetaObject &type, QObject *object);
// The object given for that type, or null (with a warning naming the type).
QObject *providedQmlObject(QQmlEngine *engine, const QMetaObject &type);

template<class T>
void provideQmlObject(QQmlEngine *engine, T *object)
{
    provideQmlObject(engine, T::staticMetaObject, object);
}

template<class T>
T *providedQmlObject(QQmlEngine *engine)
{
    return static_cast<T *>(providedQmlObject(engine, T::staticMetaObject));
}
