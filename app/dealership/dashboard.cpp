#include "dealership/dashboard.h"

#include "dealership/colours.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
const QList<Record> &rowsOf(const RecordStore &store, const QString &collection)
{
    static const QList<Record> none;
    const Table *table = store.findTable(collection);
    return table ? table->records() : none;
}

bool isSameMonth(QDate a, QDate b)
{
    return a.year() == b.year() && a.month() == b.month();
}

bool isThisMonth(const Record &deal, QDate today)
{
    if (!isActiveDeal(deal))
        return false;
    const std::optional<QDate> date = dateValue(deal, DealField::date);
    return date && isSameMonth(*date, today);
}
} // namespace

bool isDealThisMonth(const Record &deal)
{
    return isThisMonth(deal, todayDate());
}

QString carsInStockTile(const RecordStore &store, const ValueFormatter &)
{
    qint64 count = 0;
    for (const Record &car : rowsOf(store, CollectionKey::cars))
        if (isCarOnHand(car, store))
            ++count;
    return QString::number(count);
}

QString stockValueTile(const RecordStore &store, const ValueFormatter &formatter)
{
    double sum = 0;
    for (const Record &car : rowsOf(store, CollectionKey::cars))
        if (carStatus(car, store) == CarState::inStock)
            sum += carTotalCost(car, store);
    return formatMoney(formatter, sum);
}

QString soldThisMonthTile(const RecordStore &store, const ValueFormatter &)
{
    const QDate today = todayDate();
    qint64 count = 0;
    for (const Record &deal : rowsOf(store, CollectionKey::deals))
        if (isThisMonth(deal, today))
            ++count;
    return QString::number(count);
}

QString profitThisMonthTile(const RecordStore &store, const ValueFormatter &formatter)
{
    const QDate today = todayDate();
    double sum = 0;
    for (const Record &deal : rowsOf(store, CollectionKey::deals))
        if (isThisMonth(deal, today))
            sum += dealProfit(deal, store);
    return formatMoney(formatter, sum);
}

QString balancesDueTile(const RecordStore &store, const ValueFormatter &formatter)
{
    double sum = 0;
    for (const Record &deal : rowsOf(store, CollectionKey::deals))
        if (isActiveDeal(deal))
            sum += dealBalance(deal, store);
    return formatMoney(formatter, sum);
}

QList<Record> followUpsDueList(const RecordStore &store)
{
    const QDate today = todayDate();
    QList<Record> out;
    for (const Record &lead : rowsOf(store, CollectionKey::leads)) {
        const QString stage = textValue(lead, LeadField::status);
        if (stage == LeadStage::won || stage == LeadStage::lost)
            continue;
        const std::optional<QDate> followUp = dateValue(lead, LeadField::followUp);
        if (followUp && *followUp <= today)
            out.append(lead);
    }
    return out;
}

QList<Record> slowStockList(const RecordStore &store)
{
    QList<Record> out;
    for (const Record &car : rowsOf(store, CollectionKey::cars))
        if (carStatus(car, store) == CarState::inStock && daysInStock(car) > 60)
            out.append(car);
    return out;
}

QList<Record> balancesToCollectList(const RecordStore &store)
{
    QList<Record> out;
    for (const Record &deal : rowsOf(store, CollectionKey::deals))
        if (isActiveDeal(deal) && dealBalance(deal, store) > 0.5)
            out.append(deal);
    return out;
}

std::vector<DashboardTileDefinition> dealershipTiles()
{
    return {
        {.label = u"Cars in stock"_s, .value = carsInStockTile},
        {.label = u"Stock value (cost)"_s, .value = stockValueTile},
        {.label = u"Sold this month"_s, .value = soldThisMonthTile, .colour = DealershipColour::green},
        {.label = u"Profit this month"_s, .value = profitThisMonthTile, .colour = DealershipColour::green},
        {.label = u"Balances due"_s, .value = balancesDueTile, .colour = DealershipColour::red},
    };
}

std::vector<DashboardListDefinition> dealershipLists()
{
    return {
        {.title = u"Follow-ups due"_s, .emptyText = u"No follow-ups due today."_s, .records = followUpsDueList},
        {.title = u"Slow stock (over 60 days)"_s,
         .emptyText = u"No car has been in stock for more than 60 days."_s,
         .records = slowStockList},
        {.title = u"Balances to collect"_s, .emptyText = u"Nothing here right now."_s,
         .records = balancesToCollectList},
    };
}
