#pragma once

// Display of money, numbers, dates and field values in the one fixed style.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QDate>
#include <QString>

#include <optional>

class AppController;

struct ValueFormatter {
    QString currency;
    int decimals = 0;
};

ValueFormatter formatterOf(const AppDefinition &definition, const RecordStore &store);
ValueFormatter formatterOf(const AppController &controller);

QString formatNumber(const ValueFormatter &formatter, double value, std::optional<int> decimals = std::nullopt);
QString formatMoney(const ValueFormatter &formatter, double value);
QString formatDate(const ValueFormatter &formatter, std::optional<QDate> date);

QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key);
QString formatFieldValue(const AppController &controller, const Record &record, QStringView key);
// The same with the store's formatter made once by the caller, for many values in a row.
QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key, const ValueFormatter &formatter);

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record);
QString recordTitle(const AppController &controller, const Record *record);
QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record,
                    const ValueFormatter &formatter);

QString formatComputedValue(const AppDefinition &definition, const RecordStore &store, const Value &value,
                            bool money);
QString formatComputedValue(const AppController &controller, const Value &value, bool money);
