#include "text/value_formatter.h"

#include "model/accessors.h"
#include "shell/app_controller.h"

// Placeholder forms until the formatting rules land.

ValueFormatter formatterOf(const AppDefinition &definition, const RecordStore &)
{
    return ValueFormatter{definition.defaultCurrency, 0};
}

ValueFormatter formatterOf(const AppController &c)
{
    return formatterOf(*c.definition, *c.store);
}

QString formatNumber(const ValueFormatter &, double value, std::optional<int> decimals)
{
    return QString::number(value, 'f', decimals.value_or(0));
}

QString formatMoney(const ValueFormatter &f, double value)
{
    return f.currency + QLatin1Char(' ') + formatNumber(f, value, f.decimals);
}

QString formatDate(const ValueFormatter &, std::optional<QDate> date)
{
    return date ? date->toString(QStringLiteral("dd MMM yyyy")) : QString();
}

QString formatFieldValue(const AppDefinition &, const RecordStore &, const Record &record, QStringView key)
{
    return textValue(record, key);
}

QString formatFieldValue(const AppController &c, const Record &record, QStringView key)
{
    return formatFieldValue(*c.definition, *c.store, record, key);
}

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record)
{
    if (!record)
        return {};
    const CollectionDefinition &c = collectionDefinitionOf(definition, record->collection);
    const QString key = c.titleField ? *c.titleField
                        : c.numberPrefix ? QStringLiteral("number")
                                         : c.fields.at(0).key;
    const QString t = formatFieldValue(definition, store, *record, key);
    return t.isEmpty() ? QStringLiteral("(untitled)") : t;
}

QString recordTitle(const AppController &c, const Record *record)
{
    return recordTitle(*c.definition, *c.store, record);
}

QString formatComputedValue(const AppDefinition &, const RecordStore &, const Value &value, bool)
{
    return value.textForm();
}

QString formatComputedValue(const AppController &c, const Value &value, bool money)
{
    return formatComputedValue(*c.definition, *c.store, value, money);
}
