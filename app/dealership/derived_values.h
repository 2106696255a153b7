#pragma once

// The dealership's shared derived values: car status, costs and days in stock, a deal's
// received money, balance and profit, display names. Always current: they read the store
// through its derived-value index, which follows every change.

#include "model/record.h"
#include "model/record_store.h"

#include <QList>
#include <QString>

#include <optional>

bool isActiveDeal(const Record &deal);
QList<Record> activeDealsOfCar(const Record &car, const RecordStore &store);
std::optional<Record> activeDealOfCar(const Record &car, const RecordStore &store);
// "In stock", "On consignment", "Booked" or "Sold"; computed, never stored.
QString carStatus(const Record &car, const RecordStore &store);
bool isCarOnHand(const Record &car, const RecordStore &store);

double sumOfAmounts(const QList<Record> &records);
double carRefurbCost(const Record &car, const RecordStore &store);
double carTotalCost(const Record &car, const RecordStore &store);
double dealReceived(const Record &deal, const RecordStore &store);
// Negative when overpaid.
double dealBalance(const Record &deal, const RecordStore &store);
double dealProfit(const Record &deal, const RecordStore &store);
// Calendar days from the bought date to today (negative when bought later); 0 without a date.
qint64 daysInStock(const Record &car);

QString carDisplayName(const Record *car);
QString businessName(const RecordStore &store);
