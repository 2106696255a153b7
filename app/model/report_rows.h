#pragma once

// How a report's rows leave the screen as CSV: typed values, dates as "yyyy-MM-dd".

#include "model/value.h"

#include <QList>
#include <QString>

// A date becomes its "yyyy-MM-dd" text; every other value stays as it is.
QList<Value> csvRowValues(const QList<Value> &row);
// The title lower-cased, every run of characters other than a-z and 0-9 made one "-",
// then ".csv": "Stock aging" gives stock-aging.csv.
QString reportCsvFileName(const QString &title);
