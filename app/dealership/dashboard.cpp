/*
 * Computes the dashboard's five figures and three attention lists from the cars, deals and leads
 * tables, caching them in one thread-local DashboardFigures. Every public tile and list function
 * goes through figuresOf, which updates the cache only when the store's uid, generation or today's
 * date differ from what it saw. The update either follows recorded table changes and derived-index
 * changes to refresh just the affected rows, or recomputes every row. sumUp then totals the
 * per-row parts in table order. The per-row vectors stay index-aligned with each table's records.
 */
#include "dealership/dashboard.h"

#include "dealership/colours.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "dealership/table_rows.h"
#include "model/accessors.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
// Year is compared too, so March this year and March last year differ.
bool isSameMonth(QDate a, QDate b)
{
    return a.year() == b.year() && a.month() == b.month();
}

bool isThisMonth(const Record &deal, QDate today)
{
    // Inactive deals never count toward this month.
    if (!isActiveDeal(deal))
        return false;
    const std::optional<QDate> date = dateValue(deal, DealField::date);
    // A deal with no date is never this month.
    return date && isSameMonth(*date, today);
}

// Every figure and list of the dashboard. The screen asks for all of them at each rebuild,
// so they are made once per state of the store; and each row's part is kept, so after a
// save only the rows the changed records bear on are read again, and the figures are
// summed anew over the kept parts in table order, as one pass over the records sums them.
struct CarFigure {
    // No active deal refers to the car.
    bool onHand = false;
    bool valued = false; // on hand and not on consignment
    double value = 0;    // its cost and refurbishment
    // On hand, valued and in stock for more than 60 days.
    bool slow = false;
};

struct DealFigure {
    // When false the other fields stay zero.
    bool active = false;
    double balance = 0;
    bool thisMonth = false;
    // Filled only for active deals dated this month.
    double profit = 0;
};

struct TableSeen {
    // The table as last read and its generation then; a different pointer later means the table
    // was replaced and the kept rows cannot be followed.
    const Table *table = nullptr;
    quint64 generation = 0;
};

struct DashboardFigures {
    // The store and day the figures were made for; a different uid, reset count or day forces a
    // full rebuild.
    quint64 uid = 0;
    quint64 generation = 0;
    quint64 resets = 0;
    QDate today;
    // The derived index version the figures reflect; the index is asked for changes since it to
    // find touched cars and deals.
    quint64 indexVersion = 0;
    TableSeen cars, deals, leads;
    // Per-row parts, index-aligned with the records of the seen cars, deals and leads tables.
    std::vector<CarFigure> carsAt;
    std::vector<DealFigure> dealsAt;
    // One flag per lead row, set when its follow-up is due.
    std::vector<char> followUpAt;

    // Totals and lists recomputed by sumUp from the per-row parts on every update.
    qint64 carsOnHand = 0;
    double stockValue = 0;
    qint64 soldThisMonth = 0;
    double profitThisMonth = 0;
    double balancesDue = 0;
    QList<Record> followUps;
    QList<Record> slowStock;
    QList<Record> balancesToCollect;
};

// More changed rows than this and the figures are made afresh, which then costs less.
constexpr qsizetype followedRows = 64;

CarFigure carFigure(const Record &car, DerivedIndex &index, QDate today)
{
    CarFigure f;
    // isCarOnHand and carStatus with one lookup.
    f.onHand = index.activeDealRowsOfCar(car).empty();
    // Sold and consignment cars add nothing to stock value or slow stock.
    if (!f.onHand || textValue(car, CarField::source) == CarSource::consignment)
        return f;
    f.valued = true;
    // Value is purchase price plus refurbishment, e.g. 900,000 + 45,000 = 945,000.
    f.value = numberValue(car, CarField::cost) + index.refurbCostOfCar(car);
    // daysInStock, with today read once.
    const std::optional<QDate> bought = dateValue(car, CarField::bought);
    // A car with no in-stock date is never slow; one bought 61 days before today is.
    f.slow = bought && bought->daysTo(today) > 60;
    return f;
}

DealFigure dealFigure(const Record &deal, const RecordStore &store, QDate today)
{
    DealFigure f;
    f.active = isActiveDeal(deal);
    if (!f.active)
        return f;
    // Balance is read for every active deal, profit only for this month's, the only ones summed.
    f.balance = dealBalance(deal, store);
    f.thisMonth = isThisMonth(deal, today);
    if (f.thisMonth)
        f.profit = dealProfit(deal, store);
    return f;
}

bool isFollowUpDue(const Record &lead, QDate today)
{
    const QString stage = textValue(lead, LeadField::status);
    // Won and lost leads never need a follow-up.
    if (stage == LeadStage::won || stage == LeadStage::lost)
        return false;
    const std::optional<QDate> followUp = dateValue(lead, LeadField::followUp);
    // A follow-up dated today or earlier is due; a lead with no date never is.
    return followUp && *followUp <= today;
}

TableSeen seen(const RecordStore &store, const QString &collection)
{
    const Table *table = store.findTable(collection);
    // A missing table is seen as a null pointer at generation 0.
    return {table, table ? table->generation() : 0};
}

const QList<Record> &rowsOf(const TableSeen &t)
{
    // A missing table yields this shared empty list, so callers can loop without checks.
    static const QList<Record> none;
    return t.table ? t.table->records() : none;
}

void computeAll(DashboardFigures &f, const RecordStore &store, DerivedIndex &index)
{
    // Cleared and refilled in table order, so entry i matches record i.
    f.carsAt.clear();
    f.dealsAt.clear();
    f.followUpAt.clear();
    for (const Record &car : rowsOf(f.cars))
        f.carsAt.push_back(carFigure(car, index, f.today));
    for (const Record &deal : rowsOf(f.deals))
        f.dealsAt.push_back(dealFigure(deal, store, f.today));
    for (const Record &lead : rowsOf(f.leads))
        f.followUpAt.push_back(isFollowUpDue(lead, f.today));
}

// The rows of one table the changes since it was last seen bear on, with its per-row
// state brought in step; false when they cannot be followed.
template<class State>
bool followTable(TableSeen &was, const TableSeen &now, std::vector<State> &state, std::vector<qsizetype> &dirty)
{
    // A replaced or newly created table cannot be followed.
    if (was.table != now.table)
        return false;
    // No table, or no change since it was last seen, needs no work.
    if (!now.table || was.generation == now.generation)
        return true;
    const std::optional<QList<TableChange>> changes = now.table->changesSince(was.generation);
    // Unknown history or more than followedRows changes falls back to a full rebuild.
    if (!changes || changes->size() > followedRows)
        return false;
    // Replays the changes onto the per-row state and yields the rows to read again; a size that
    // then differs from the table's means alignment was lost.
    const auto rows = replayTableChanges(state, *changes, [](qsizetype) {});
    if (!rows || qsizetype(state.size()) != now.table->size())
        return false;
    dirty.insert(dirty.end(), rows->begin(), rows->end());
    // Marks the table as seen only once its state is known to be in step.
    was = now;
    return true;
}

// Reads again only the rows the changes since the figures were made bear on; false when
// that is not known.
bool follow(DashboardFigures &f, const RecordStore &store, DerivedIndex &index)
{
    // Cars and deals whose derived values changed since the figures were made; more than
    // followedRows of them together means rebuilding.
    const std::optional<DerivedChanges> derived = index.changesSince(f.indexVersion);
    if (!derived || derived->cars.size() + derived->deals.size() > followedRows)
        return false;
    std::vector<qsizetype> cars, deals, leads;
    const TableSeen carsNow = seen(store, CollectionKey::cars);
    // Read before followTable moves f.cars to the new generation, because afterwards changesSince
    // would no longer report the cars edited since last time.
    const std::optional<QList<TableChange>> carChanges =
        carsNow.table && carsNow.table == f.cars.table ? carsNow.table->changesSince(f.cars.generation) : std::nullopt;
    if (!followTable(f.cars, carsNow, f.carsAt, cars)
        || !followTable(f.deals, seen(store, CollectionKey::deals), f.dealsAt, deals)
        || !followTable(f.leads, seen(store, CollectionKey::leads), f.followUpAt, leads))
        return false;

    // A car's figure follows its record, its deals and its costs; a deal's follows its
    // record, its payments and its car (record and costs).
    QSet<QString> carsTouched = derived->cars;
    // Cars edited in their own table join those touched through costs or deals.
    if (carChanges)
        for (const TableChange &c : *carChanges)
            carsTouched.insert(c.id);
    for (const QString &id : std::as_const(carsTouched)) {
        // Each touched car re-reads its own row and the rows of its active deals.
        if (f.cars.table)
            if (const qsizetype at = f.cars.table->rowOf(id); at >= 0)
                cars.push_back(at);
        const std::span<const qint32> rows = index.activeDealRowsOfCar(id);
        deals.insert(deals.end(), rows.begin(), rows.end());
    }
    // Deals touched through payments are located by id; an id no longer in the table is skipped.
    if (f.deals.table)
        for (const QString &id : derived->deals)
            if (const qsizetype at = f.deals.table->rowOf(id); at >= 0)
                deals.push_back(at);

    const QList<Record> &carRows = rowsOf(f.cars), &dealRows = rowsOf(f.deals), &leadRows = rowsOf(f.leads);
    for (const qsizetype at : cars)
        f.carsAt[size_t(at)] = carFigure(carRows[at], index, f.today);
    // Deal rows from the index are used only within the deals table's size.
    for (const qsizetype at : deals)
        if (at < dealRows.size())
            f.dealsAt[size_t(at)] = dealFigure(dealRows[at], store, f.today);
    for (const qsizetype at : leads)
        f.followUpAt[size_t(at)] = isFollowUpDue(leadRows[at], f.today);
    return true;
}

void sumUp(DashboardFigures &f)
{
    // Totals are reset and rebuilt over every kept row in table order, so followed and full
    // updates give the same sums.
    f.carsOnHand = 0;
    f.stockValue = 0;
    f.slowStock.clear();
    const QList<Record> &cars = rowsOf(f.cars);
    for (size_t i = 0; i < f.carsAt.size(); ++i) {
        const CarFigure &c = f.carsAt[i];
        // Consignment cars count as on hand but are not valued.
        if (c.onHand)
            ++f.carsOnHand;
        if (!c.valued)
            continue;
        f.stockValue += c.value;
        if (c.slow)
            f.slowStock.append(cars[qsizetype(i)]);
    }
    f.soldThisMonth = 0;
    f.profitThisMonth = 0;
    f.balancesDue = 0;
    f.balancesToCollect.clear();
    const QList<Record> &deals = rowsOf(f.deals);
    for (size_t i = 0; i < f.dealsAt.size(); ++i) {
        const DealFigure &d = f.dealsAt[i];
        if (!d.active)
            continue;
        // Every active balance adds to the total, but only those over 0.5 join the list to
        // collect.
        f.balancesDue += d.balance;
        if (d.balance > 0.5)
            f.balancesToCollect.append(deals[qsizetype(i)]);
        if (d.thisMonth) {
            ++f.soldThisMonth;
            f.profitThisMonth += d.profit;
        }
    }
    f.followUps.clear();
    const QList<Record> &leads = rowsOf(f.leads);
    for (size_t i = 0; i < f.followUpAt.size(); ++i)
        if (f.followUpAt[i])
            f.followUps.append(leads[qsizetype(i)]);
}

void update(DashboardFigures &f, const RecordStore &store, QDate today)
{
    DerivedIndex &index = DerivedIndex::of(store);
    // A different store, a reset of it, or a new day rules out following changes.
    const bool sameStore = f.uid == store.uid() && f.resets == store.resets() && f.today == today;
    // Following also falls back to a full rebuild whenever the changes cannot be traced.
    if (!sameStore || !follow(f, store, index)) {
        f.uid = store.uid();
        f.resets = store.resets();
        f.today = today;
        f.cars = seen(store, CollectionKey::cars);
        f.deals = seen(store, CollectionKey::deals);
        f.leads = seen(store, CollectionKey::leads);
        computeAll(f, store, index);
    }
    // Recorded after either path, so the next call follows only later changes.
    f.generation = store.generation();
    f.indexVersion = index.version();
    sumUp(f);
}

// Made again whenever the store, or the day, is not the one they were made for.
const DashboardFigures &figuresOf(const RecordStore &store)
{
    // One cache per thread; alternating between two stores rebuilds fully each time.
    thread_local DashboardFigures figures;
    const QDate today = todayDate();
    // Unchanged uid, generation and day mean every tile and list reads the same cached figures
    // without touching the store.
    if (figures.uid != store.uid() || figures.generation != store.generation() || figures.today != today)
        update(figures, store, today);
    return figures;
}
} // namespace

bool isDealThisMonth(const Record &deal)
{
    // Uses the current day at each call, not the cached one.
    return isThisMonth(deal, todayDate());
}

QString carsInStockTile(const RecordStore &store, const ValueFormatter &)
{
    // Count tiles ignore the formatter; money tiles format through it.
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
    // Each list returns a copy of the cached records.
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
    // The sold, profit and balances tiles carry fixed colours; the two stock tiles have none.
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
    // Each list has its own text for when it is empty.
    return {
        {.title = u"Follow-ups due"_s, .emptyText = u"No follow-ups due today."_s, .records = followUpsDueList},
        {.title = u"Slow stock (over 60 days)"_s,
         .emptyText = u"No car has been in stock for more than 60 days."_s,
         .records = slowStockList},
        {.title = u"Balances to collect"_s, .emptyText = u"Nothing here right now."_s,
         .records = balancesToCollectList},
    };
}
