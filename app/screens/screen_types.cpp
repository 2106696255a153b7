/*
 * Registers CollectionListModel as a type that QML can create, under Tarnwell 1.0.
 */
#include "screens/screen_types.h"

#include "screens/collection_list_model.h"

#include <QQmlEngine>

void registerScreenTypes()
{
    qmlRegisterType<CollectionListModel>("Tarnwell", 1, 0, "CollectionListModel");
}
