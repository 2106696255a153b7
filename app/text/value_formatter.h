#pragma once

// Display of money, numbers, dates and field values in the one fixed style.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>

struct ValueFormatter {
    QString currency;
    int decimals = 0;
};

ValueFormatter formatterOf(const AppDefinition &definition, const RecordStore &store);

QString formatNumber(const ValueFormatter &formatter, double value, std::optional<int> decimals = std::nullopt);
QString formatMoney(const ValueFormatter &formatter, double value);
QString formatDate(const ValueFormatter &formatter, std::optional<QDate> date);

// What a value of a money, percent, number or date field shows: the currency and a space
// first when withCurrency, then ASCII.
struct PlainFieldText {
    bool withCurrency = false;
    std::string ascii;
};
// Shows the values of a money, percent, number or date field as formatFieldValue does. It
// reads neither the store nor the language, so any thread may use it.
class PlainFieldFormat {
public:
    explicit PlainFieldFormat(const FieldDefinition &field);
    static bool handles(FieldType type);
    void format(const Value &value, const ValueFormatter &formatter, PlainFieldText &shown) const;

private:
    FieldType m_type;
    bool m_yearLabel;
};

QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key);
// The same with the store's formatter made once by the caller, for many values in a row.
QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key, const ValueFormatter &formatter);

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record);
QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record,
                    const ValueFormatter &formatter);

QString formatComputedValue(const AppDefinition &definition, const RecordStore &store, const Value &value,
                            bool money);
