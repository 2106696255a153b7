/*
 * Answers the per-record questions of the dealership screens (car status and costs, a deal's
 * received money, balance and profit, days in stock, names) by reading the record's own fields and
 * handing every lookup across tables to the store's DerivedIndex. Functions that return records
 * copy them, because the index's pointers last only until the store changes. Balance, total cost
 * and profit build on dealReceived and carRefurbCost, so they use the same index sums.
 */
#include "dealership/derived_values.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

bool isActiveDeal(const Record &deal)
{
    // Only a text can read "Cancelled": no copy of the text is made for the question.
    const Value *status = deal.values.find(DealField::status);
    // A deal with no status at all counts as active; only a status reading "Cancelled" drops it.
    return !status || status->textView() != DealStatus::cancelled;
}

QList<Record> activeDealsOfCar(const Record &car, const RecordStore &store)
{
    QList<Record> out;
    // Each deal is copied, so the list stays usable after later changes to the store.
    for (const Record *deal : DerivedIndex::of(store).activeDealsOfCar(car))
        out.append(*deal);
    return out;
}

std::optional<Record> activeDealOfCar(const Record &car, const RecordStore &store)
{
    const Record *deal = DerivedIndex::of(store).firstActiveDealOfCar(car);
    if (!deal)
        return std::nullopt;
    return *deal;
}

QString carStatus(const Record &car, const RecordStore &store)
{
    const Record *deal = DerivedIndex::of(store).firstActiveDealOfCar(car);
    if (!deal)
        return textValue(car, CarField::source) == CarSource::consignment ? CarState::onConsignment : CarState::inStock;
    // The first active deal in deals-table order decides, so a car with two active deals is judged
    // by the earlier row: "Delivered" means sold, any other status booked.
    return textValue(*deal, DealField::status) == DealStatus::delivered ? CarState::sold : CarState::booked;
}

bool isCarOnHand(const Record &car, const RecordStore &store)
{
    // On hand means no active deal names the car, whatever its source.
    return DerivedIndex::of(store).activeDealRowsOfCar(car).empty();
}

double sumOfAmounts(const QList<Record> &records)
{
    double sum = 0;
    // Costs and payments keep their money under the same key.
    for (const Record &r : records)
        sum += numberValue(r, PaymentField::amount);
    return sum;
}

double carRefurbCost(const Record &car, const RecordStore &store)
{
    return DerivedIndex::of(store).refurbCostOfCar(car);
}

double carTotalCost(const Record &car, const RecordStore &store)
{
    return numberValue(car, CarField::cost) + carRefurbCost(car, store);
}

double dealReceived(const Record &deal, const RecordStore &store)
{
    return DerivedIndex::of(store).receivedOfDeal(deal);
}

double dealBalance(const Record &deal, const RecordStore &store)
{
    // For example, a price of 10000 with 10500 received gives -500.
    return numberValue(deal, DealField::price) - dealReceived(deal, store);
}

double dealProfit(const Record &deal, const RecordStore &store)
{
    // A deal whose car id names no car has a profit of 0.
    const Record *car = referencedRecord(store, CollectionKey::cars, deal.value(DealField::car));
    if (!car)
        return 0;
    // For example, a bought car with cost 9000, refurbishment 1000, price 12000 and agent fee 500
    // gives 1500; a consignment car earns only its commission.
    const double base = textValue(*car, CarField::source) == CarSource::consignment
                            ? numberValue(*car, CarField::commission)
                            : numberValue(deal, DealField::price) - carTotalCost(*car, store);
    return base - numberValue(deal, DealField::agentFee);
}

qint64 daysInStock(const Record &car)
{
    const std::optional<QDate> bought = dateValue(car, CarField::bought);
    if (!bought)
        return 0;
    // Calendar days, so a daylight-saving change in between costs no day.
    return bought->daysTo(todayDate());
}

QString carDisplayName(const Record *car)
{
    if (!car)
        return {};
    QString year = textValue(*car, CarField::year);
    // Every ".0" is removed, so a year stored as "2018.0" shows as "2018".
    year.remove(u".0"_s);
    // Trimming drops the edge spaces left by a missing make or year.
    return (textValue(*car, CarField::make) + u' ' + textValue(*car, CarField::model) + u' ' + year).trimmed();
}

QString businessName(const RecordStore &store)
{
    const Value *v = store.settings().find(SettingKey::business);
    // With no business setting the name is empty.
    return v ? v->textForm() : QString();
}
