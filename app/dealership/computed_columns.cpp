/*
 * Builds the computed columns for cars, deals, customers and leads. Each column computes a Value
 * from one record and the whole store using derived figures such as costs, balance and profit.
 * Some columns also carry a colour function that reads the same figures to tint the cell.
 */
#include "dealership/computed_columns.h"

#include "dealership/colours.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "dealership/installments.h"
#include "dealership/lead_matching.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

Value expectedProfitColumn(const Record &car, const RecordStore &store)
{
    // A consignment car's expected profit is its commission alone; otherwise it is asking minus
    // total cost, e.g. 1,200,000 − 1,050,000 = 150,000.
    if (textValue(car, CarField::source) == CarSource::consignment)
        return numberValue(car, CarField::commission);
    return numberValue(car, CarField::asking) - carTotalCost(car, store);
}

Value daysInStockColumn(const Record &car, const RecordStore &store)
{
    // Sold cars show a dash text instead of a day count.
    if (carStatus(car, store) == CarState::sold)
        return u"\u2014"_s;
    return daysInStock(car);
}

std::optional<Colour> daysInStockColour(const Record &car, const RecordStore &store)
{
    // Tints red only unsold cars over 60 days; a car at exactly 60 days gets no colour.
    if (carStatus(car, store) == CarState::sold || daysInStock(car) <= 60)
        return std::nullopt;
    return DealershipColour::red;
}

Value dealCarColumn(const Record &deal, const RecordStore &store)
{
    return carDisplayName(referencedRecord(store, CollectionKey::cars, deal.value(DealField::car)));
}

std::optional<Colour> dealBalanceColour(const Record &deal, const RecordStore &store)
{
    // A balance of 0.5 or less counts as settled and shows green.
    return dealBalance(deal, store) > 0.5 ? DealershipColour::red : DealershipColour::green;
}

std::optional<Colour> dealProfitColour(const Record &deal, const RecordStore &store)
{
    // Zero profit is green; only a loss is red.
    return dealProfit(deal, store) >= 0 ? DealershipColour::green : DealershipColour::red;
}

std::vector<ComputedColumnDefinition> carColumns()
{
    // Of these, only expected profit has showInList set.
    return {
        {.label = u"Status"_s, .compute = [](const Record &r, const RecordStore &s) { return Value(carStatus(r, s)); }},
        {.label = u"Refurb costs"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(carRefurbCost(r, s)); },
         .isMoney = true},
        {.label = u"Total cost"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(carTotalCost(r, s)); },
         .isMoney = true},
        {.label = u"Expected profit"_s, .compute = expectedProfitColumn, .showInList = true, .isMoney = true},
        {.label = u"Days in stock"_s, .compute = daysInStockColumn, .colour = daysInStockColour},
    };
}

std::vector<ComputedColumnDefinition> dealColumns()
{
    // Among the deal columns only the balance has showInList set.
    return {
        {.label = u"Car"_s, .compute = dealCarColumn},
        {.label = u"Received"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(dealReceived(r, s)); },
         .isMoney = true},
        {.label = u"Balance"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(dealBalance(r, s)); },
         .showInList = true,
         .isMoney = true,
         .colour = dealBalanceColour},
        {.label = u"Profit on this deal"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(dealProfit(r, s)); },
         .isMoney = true,
         .colour = dealProfitColour},
        {.label = u"Overdue installments"_s,
         .compute =
             [](const Record &r, const RecordStore &s) {
                 const std::optional<double> overdue = overdueInstallments(r, s);
                 // A deal with no overdue figure gets an empty Value, not a zero.
                 return overdue ? Value(*overdue) : Value();
             },
         .isMoney = true},
    };
}

std::vector<ComputedColumnDefinition> customerColumns()
{
    return {
        {.label = u"Cars bought"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(carsBoughtColumn(r, s)); }},
    };
}

std::vector<ComputedColumnDefinition> leadColumns()
{
    return {
        {.label = u"Matching cars in stock"_s,
         .compute = [](const Record &r, const RecordStore &s) { return Value(matchingCarsInStock(r, s)); }},
    };
}
