#include "dealership/dealership_definition.h"

AppDefinition buildDealershipDefinition()
{
    AppDefinition d;
    d.id = QStringLiteral("tarnwell");
    d.displayName = QStringLiteral("Tarnwell");
    d.description = QStringLiteral("Stock, deals, installments and leads of a car dealership.");
    d.icon = QStringLiteral("directions_car");
    d.defaultCurrency = QStringLiteral("Rs");
    return d;
}

const AppDefinition &dealershipDefinition()
{
    static const AppDefinition definition = buildDealershipDefinition();
    return definition;
}
