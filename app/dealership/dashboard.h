#pragma once

// The dealership's dashboard: five figures and three lists of records that need attention,
// read afresh from the store at every call.

#include "model/definitions.h"

#include <QList>
#include <QString>

#include <vector>

QString carsInStockTile(const RecordStore &store, const ValueFormatter &formatter);
QString stockValueTile(const RecordStore &store, const ValueFormatter &formatter);
QString soldThisMonthTile(const RecordStore &store, const ValueFormatter &formatter);
QString profitThisMonthTile(const RecordStore &store, const ValueFormatter &formatter);
QString balancesDueTile(const RecordStore &store, const ValueFormatter &formatter);

QList<Record> followUpsDueList(const RecordStore &store);
QList<Record> slowStockList(const RecordStore &store);
QList<Record> balancesToCollectList(const RecordStore &store);

// Not cancelled and dated in this calendar month of this year.
bool isDealThisMonth(const Record &deal);

std::vector<DashboardTileDefinition> dealershipTiles();
std::vector<DashboardListDefinition> dealershipLists();
