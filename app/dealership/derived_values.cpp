#include "dealership/derived_values.h"

#include "dealership/derived_index.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

bool isActiveDeal(const Record &deal)
{
    return textValue(deal, u"status") != u"Cancelled";
}

QList<Record> activeDealsOfCar(const Record &car, const RecordStore &store)
{
    QList<Record> out;
    if (const auto *deals = DerivedIndex::of(store).activeDealsOfCar(car.id))
        for (const Record *deal : *deals)
            out.append(*deal);
    return out;
}

std::optional<Record> activeDealOfCar(const Record &car, const RecordStore &store)
{
    const auto *deals = DerivedIndex::of(store).activeDealsOfCar(car.id);
    if (!deals || deals->isEmpty())
        return std::nullopt;
    return *deals->first();
}

QString carStatus(const Record &car, const RecordStore &store)
{
    const auto *deals = DerivedIndex::of(store).activeDealsOfCar(car.id);
    if (!deals || deals->isEmpty())
        return textValue(car, u"source") == u"Consignment" ? u"On consignment"_s : u"In stock"_s;
    return textValue(*deals->first(), u"status") == u"Delivered" ? u"Sold"_s : u"Booked"_s;
}

bool isCarOnHand(const Record &car, const RecordStore &store)
{
    const auto *deals = DerivedIndex::of(store).activeDealsOfCar(car.id);
    return !deals || deals->isEmpty();
}

double sumOfAmounts(const QList<Record> &records)
{
    double sum = 0;
    for (const Record &r : records)
        sum += numberValue(r, u"amount");
    return sum;
}

double carRefurbCost(const Record &car, const RecordStore &store)
{
    return DerivedIndex::of(store).refurbCostOfCar(car.id);
}

double carTotalCost(const Record &car, const RecordStore &store)
{
    return numberValue(car, u"cost") + carRefurbCost(car, store);
}

double dealReceived(const Record &deal, const RecordStore &store)
{
    return DerivedIndex::of(store).receivedOfDeal(deal.id);
}

double dealBalance(const Record &deal, const RecordStore &store)
{
    return numberValue(deal, u"price") - dealReceived(deal, store);
}

double dealProfit(const Record &deal, const RecordStore &store)
{
    const Record *car = referencedRecord(store, u"cars"_s, deal.value(u"car"));
    if (!car)
        return 0;
    const double base = textValue(*car, u"source") == u"Consignment"
                            ? numberValue(*car, u"commission")
                            : numberValue(deal, u"price") - carTotalCost(*car, store);
    return base - numberValue(deal, u"agentfee");
}

qint64 daysInStock(const Record &car)
{
    const std::optional<QDate> bought = dateValue(car, u"bought");
    if (!bought)
        return 0;
    // Calendar days, so a daylight-saving change in between costs no day.
    return bought->daysTo(todayDate());
}

QString carDisplayName(const Record *car)
{
    if (!car)
        return {};
    QString year = textValue(*car, u"year");
    year.remove(u".0"_s);
    return (textValue(*car, u"make") + u' ' + textValue(*car, u"model") + u' ' + year).trimmed();
}

QString businessName(const RecordStore &store)
{
    const Value *v = store.settings().find(u"business");
    return v ? v->textForm() : QString();
}
