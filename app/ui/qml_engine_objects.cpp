/*
 * Holds each QML engine's singleton objects in a child of the engine, found again by its object
 * name; provideQmlObject files an object under its type's meta-object, and providedQmlObject reads
 * it back from there.
 */
#include "ui/qml_engine_objects.h"

#include "model/logging.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>

namespace {
// A child of the engine, so it goes with it.
class ProvidedObjects : public QObject {
public:
    using QObject::QObject;
    // Guarded pointers: an object deleted after being given reads back as null.
    QHash<const QMetaObject *, QPointer<QObject>> objects;
};

const QString holderName = QStringLiteral("tarnwell.providedQmlObjects");

ProvidedObjects *holderOf(QQmlEngine *engine)
{
    for (QObject *child : engine->children())
        if (child->objectName() == holderName)
            return dynamic_cast<ProvidedObjects *>(child);
    return nullptr;
}
} // namespace

void provideQmlObject(QQmlEngine *engine, const QMetaObject &type, QObject *object)
{
    Q_ASSERT(engine && object);
    ProvidedObjects *holder = holderOf(engine);
    if (!holder) {
        holder = new ProvidedObjects(engine);
        holder->setObjectName(holderName);
    }
    // Keeps the engine from deleting the object; a second object given for the same type replaces
    // the first.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    holder->objects.insert(&type, object);
}

QObject *providedQmlObject(QQmlEngine *engine, const QMetaObject &type)
{
    ProvidedObjects *holder = engine ? holderOf(engine) : nullptr;
    QObject *object = holder ? holder->objects.value(&type).data() : nullptr;
    if (!object)
        qCWarning(lcUi).noquote() << "No" << type.className() << "was given to this QML engine";
    return object;
}
