#pragma once

// The "More" menu of a collection screen. Import and export are started through the
// screen services' hooks; while they are empty choosing them does nothing.

#include <QCoroTask>
#include <QString>

#include <functional>

class AppController;
class QObject;

enum class CollectionMenuAction { none, importFile, exportCsv };

// "import" and "export"; any other value is no action.
CollectionMenuAction collectionMenuActionOf(const QString &value);

// Receives the screen (its UI context), the controller and the collection key; reports
// its outcome itself.
using CollectionMenuHook = std::function<QCoro::Task<>(QObject *context, AppController *controller, QString collectionKey)>;

