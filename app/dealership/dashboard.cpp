#include "dealership/dashboard.h"

#include "dealership/colours.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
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

// Every figure and list of the dashboard, from one pass over the cars, the deals and the
// leads: the screen asks for all of them at each rebuild, and each lookup into the derived
// index costs a cache miss or more, so they are made once per state of the store.
struct DashboardFigures {
    quint64 uid = 0;
    quint64 generation = 0;
    QDate today;
    qint64 carsOnHand = 0;
    double stockValue = 0;
    qint64 soldThisMonth = 0;
    double profitThisMonth = 0;
    double balancesDue = 0;
    QList<Record> followUps;
    QList<Record> slowStock;
    QList<Record> balancesToCollect;
};

void computeFigures(DashboardFigures &f, const RecordStore &store, QDate today)
{
    f = DashboardFigures{store.uid(), store.generation(), today};
    DerivedIndex &index = DerivedIndex::of(store);
    for (const Record &car : recordsOf(store, CollectionKey::cars)) {
        // isCarOnHand and carStatus with one lookup.
        const auto *deals = index.activeDealsOfCar(car.id);
        if (deals && !deals->isEmpty())
            continue;
        ++f.carsOnHand;
        if (textValue(car, CarField::source) == CarSource::consignment)
            continue;
        f.stockValue += numberValue(car, CarField::cost) + index.refurbCostOfCar(car.id);
        // daysInStock, with today read once.
        const std::optional<QDate> bought = dateValue(car, CarField::bought);
        if (bought && bought->daysTo(today) > 60)
            f.slowStock.append(car);
    }
    for (const Record &deal : recordsOf(store, CollectionKey::deals)) {
        if (!isActiveDeal(deal))
            continue;
        const double balance = dealBalance(deal, store);
        f.balancesDue += balance;
        if (balance > 0.5)
            f.balancesToCollect.append(deal);
        if (isThisMonth(deal, today)) {
            ++f.soldThisMonth;
            f.profitThisMonth += dealProfit(deal, store);
        }
    }
    for (const Record &lead : recordsOf(store, CollectionKey::leads)) {
        const QString stage = textValue(lead, LeadField::status);
        if (stage == LeadStage::won || stage == LeadStage::lost)
            continue;
        const std::optional<QDate> followUp = dateValue(lead, LeadField::followUp);
        if (followUp && *followUp <= today)
            f.followUps.append(lead);
    }
}

// Made again whenever the store, or the day, is not the one they were made for.
const DashboardFigures &figuresOf(const RecordStore &store)
{
    thread_local DashboardFigures figures;
    const QDate today = todayDate();
    if (figures.uid != store.uid() || figures.generation != store.generation() || figures.today != today)
        computeFigures(figures, store, today);
    return figures;
}
} // namespace

bool isDealThisMonth(const Record &deal)
{
    return isThisMonth(deal, todayDate());
}

QString carsInStockTile(const RecordStore &store, const ValueFormatter &)
{
    return QString::number(figuresOf(store).carsOnHand);
}

QString stockValueTile(const RecordStore &store, const ValueFormatter &formatter)
{
    return formatMoney(formatter, figuresOf(store).stockValue);
}

QString soldThisMonthTile(const RecordStore &store, const ValueFormatter &)
{
    return QString::number(figuresOf(store).soldThisMonth);
}

QString profitThisMonthTile(const RecordStore &store, const ValueFormatter &formatter)
{
    return formatMoney(formatter, figuresOf(store).profitThisMonth);
}

QString balancesDueTile(const RecordStore &store, const ValueFormatter &formatter)
{
    return formatMoney(formatter, figuresOf(store).balancesDue);
}

QList<Record> followUpsDueList(const RecordStore &store)
{
    return figuresOf(store).followUps;
}

QList<Record> slowStockList(const RecordStore &store)
{
    return figuresOf(store).slowStock;
}

QList<Record> balancesToCollectList(const RecordStore &store)
{
    return figuresOf(store).balancesToCollect;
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
