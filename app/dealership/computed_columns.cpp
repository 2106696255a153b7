#include "dealership/computed_columns.h"

#include "dealership/colours.h"
#include "dealership/derived_values.h"
#include "dealership/installments.h"
#include "dealership/lead_matching.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

Value expectedProfitColumn(const Record &car, const RecordStore &store)
{
    if (textValue(car, u"source") == u"Consignment")
        return numberValue(car, u"commission");
    return numberValue(car, u"asking") - carTotalCost(car, store);
}

Value daysInStockColumn(const Record &car, const RecordStore &store)
{
    if (carStatus(car, store) == u"Sold")
        return u"\u2014"_s;
    return daysInStock(car);
}

std::optional<Colour> daysInStockColour(const Record &car, const RecordStore &store)
{
    if (carStatus(car, store) == u"Sold" || daysInStock(car) <= 60)
        return std::nullopt;
    return DealershipColour::red;
}

Value dealCarColumn(const Record &deal, const RecordStore &store)
{
    return carDisplayName(referencedRecord(store, u"cars"_s, deal.value(u"car")));
}

std::optional<Colour> dealBalanceColour(const Record &deal, const RecordStore &store)
{
    return dealBalance(deal, store) > 0.5 ? DealershipColour::red : DealershipColour::green;
}

std::optional<Colour> dealProfitColour(const Record &deal, const RecordStore &store)
{
    return dealProfit(deal, store) >= 0 ? DealershipColour::green : DealershipColour::red;
}

std::vector<ComputedColumnDefinition> carColumns()
{
    return {
        {u"Status"_s, [](const Record &r, const RecordStore &s) { return Value(carStatus(r, s)); }, false, false, {}},
        {u"Refurb costs"_s, [](const Record &r, const RecordStore &s) { return Value(carRefurbCost(r, s)); }, false,
         true, {}},
        {u"Total cost"_s, [](const Record &r, const RecordStore &s) { return Value(carTotalCost(r, s)); }, false, true,
         {}},
        {u"Expected profit"_s, expectedProfitColumn, true, true, {}},
        {u"Days in stock"_s, daysInStockColumn, false, false, daysInStockColour},
    };
}

std::vector<ComputedColumnDefinition> dealColumns()
{
    return {
        {u"Car"_s, dealCarColumn, false, false, {}},
        {u"Received"_s, [](const Record &r, const RecordStore &s) { return Value(dealReceived(r, s)); }, false, true,
         {}},
        {u"Balance"_s, [](const Record &r, const RecordStore &s) { return Value(dealBalance(r, s)); }, true, true,
         dealBalanceColour},
        {u"Profit on this deal"_s, [](const Record &r, const RecordStore &s) { return Value(dealProfit(r, s)); },
         false, true, dealProfitColour},
        {u"Overdue installments"_s,
         [](const Record &r, const RecordStore &s) {
             const std::optional<double> overdue = overdueInstallments(r, s);
             return overdue ? Value(*overdue) : Value();
         },
         false, true, {}},
    };
}

std::vector<ComputedColumnDefinition> customerColumns()
{
    return {
        {u"Cars bought"_s, [](const Record &r, const RecordStore &s) { return Value(carsBoughtColumn(r, s)); }, false,
         false, {}},
    };
}

std::vector<ComputedColumnDefinition> leadColumns()
{
    return {
        {u"Matching cars in stock"_s,
         [](const Record &r, const RecordStore &s) { return Value(matchingCarsInStock(r, s)); }, false, false, {}},
    };
}
