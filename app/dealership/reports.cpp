/*
 * Computes the dealership's four reports as TableData (headers, rows, an optional totals row and
 * the indexes of money columns) and lists them in dealershipReports. Stock aging and profit per
 * car collect rows beside a sort key, stable-sort them descending and then move the cells out; the
 * two grouped reports sum into named groups through groupFor, which keeps the order in which names
 * were first met. profitPerCarReport reads fields by slot through FieldSlots and the derived
 * index, and keeps running sums for its totals row.
 */
#include "dealership/reports.h"

#include "dealership/dashboard.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "dealership/field_slots.h"
#include "model/accessors.h"

#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Groups in the order their first member was met.
template<class Group>
Group &groupFor(QList<Group> &groups, QHash<QString, qsizetype> &index, const QString &name)
{
    // The returned reference stays valid only until the next append to groups, so each caller
    // finishes with it before asking for another group.
    const auto it = index.constFind(name);
    if (it != index.cend())
        return groups[*it];
    // The position is recorded before appending, so it equals the index the new group takes.
    index.insert(name, groups.size());
    groups.append(Group{name});
    return groups.last();
}
} // namespace

TableData stockAgingReport(const RecordStore &store)
{
    struct Row {
        qint64 days;
        QList<Value> cells;
    };
    QList<Row> rows;
    for (const Record &car : recordsOf(store, CollectionKey::cars)) {
        if (!isCarOnHand(car, store))
            continue;
        // The days are kept twice: once as the sort key and once as a shown cell.
        const qint64 days = daysInStock(car);
        const double totalCost = carTotalCost(car, store);
        // Expected profit is asking minus total cost and goes negative when the car cost more than
        // it is offered for.
        const double asking = numberValue(car, CarField::asking);
        rows.append(Row{days,
                     QList<Value>{textValue(car, CarField::title), textValue(car, CarField::reg), days, totalCost, asking,
                      asking - totalCost}});
    }
    // Longest in stock first; being stable, cars with equal days keep the store's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.days > b.days; });
    TableData data;
    data.headers = {u"Car"_s, u"Registration"_s, u"Days in stock"_s, u"Total cost"_s, u"Asking"_s,
                    u"Expected profit"_s};
    data.rows.reserve(rows.size());
    for (Row &row : rows)
        data.rows.append(std::move(row.cells));
    // Indexes into headers: total cost, asking and expected profit.
    data.moneyColumns = {3, 4, 5};
    return data;
}

TableData profitPerCarReport(const RecordStore &store)
{
    struct Row {
        qint64 day; // Julian day; undated deals count as year 0, below every dated one
        QList<Value> cells;
    };
    // Static, so computed once; undated deals take this day and so sort after the dated ones.
    static const qint64 yearZero = QDate(-1, 1, 1).toJulianDay();
    QList<Row> rows;
    // Running sums for the totals row; skipped cancelled deals add nothing.
    double price = 0, cost = 0, fee = 0, profit = 0;
    // isActiveDeal, referencedRecord, carTotalCost, dealProfit and carDisplayName, with
    // each field found by place: the report reads a dozen fields of every deal and its car.
    DerivedIndex &index = DerivedIndex::of(store);
    // Null when the store has no cars table, in which case no deal finds its car.
    const Table *cars = store.findTable(CollectionKey::cars);
    // The order of these fields fixes the order of the names bound from of() below, for deals and
    // cars alike.
    FieldSlots<6> dealFields({DealField::status, DealField::date, DealField::car, DealField::price, DealField::agentFee,
                              DealField::number});
    FieldSlots<6> carFields(
        {CarField::cost, CarField::source, CarField::commission, CarField::make, CarField::model, CarField::year});
    // A missing field reads as 0 or as empty text.
    const auto number = [](const Value *v) { return v ? numberOf(*v) : 0.0; };
    const auto text = [](const Value *v) { return v ? v->textForm() : QString(); };
    // The text of a value, read in place when it is a text (most are).
    const auto view = [](const Value *v, QString &spare) -> QStringView {
        if (!v)
            return {};
        // The spare string must outlive the returned view, so each read below is given its own.
        if (v->isText())
            return v->textView();
        spare = v->textForm();
        return spare;
    };
    // Years repeat over a few dozen values: each is formatted once. Zero and NaN are left
    // out, as -0 and 0 are one key but two texts, and NaN is never found.
    QHash<double, QString> yearTexts;
    const auto yearText = [&](const Value *v) {
        // The last test is true only for NaN; years that are not numbers, zero or NaN are
        // formatted afresh each time.
        if (!v || !v->isDouble() || v->toDouble() == 0 || v->toDouble() != v->toDouble()) {
            QString t = text(v);
            // Every ".0" in the text is removed, so a text of "2021.0" becomes "2021".
            t.remove(u".0"_s);
            return t;
        }
        auto it = yearTexts.constFind(v->toDouble());
        if (it == yearTexts.cend()) {
            QString t = text(v);
            t.remove(u".0"_s);
            it = yearTexts.insert(v->toDouble(), t);
        }
        return *it;
    };
    const Value none;
    rows.reserve(recordsOf(store, CollectionKey::deals).size());
    for (const Record &deal : recordsOf(store, CollectionKey::deals)) {
        const auto [status, dateField, carRef, priceField, feeField, numberField] = dealFields.of(deal);
        // Only cancelled deals are skipped; a deal with no status field is kept.
        if (status && status->textView() == DealStatus::cancelled)
            continue;
        const std::optional<QDate> date = toDateOnly(dateField ? *dateField : none);
        QString spareRef;
        // The car is found by the text of the reference; with no table or a null reference the car
        // stays null, leaving cost, profit and car name at 0 and empty.
        const Record *car = cars && carRef && !carRef->isNull() ? cars->find(view(carRef, spareRef)) : nullptr;
        const double p = number(priceField);
        const double f = number(feeField);
        double c = 0, pr = 0;
        QString carName;
        if (car) {
            const auto [carCost, source, commission, make, model, year] = carFields.of(*car);
            c = number(carCost) + index.refurbCostOfCar(*car);
            QString spare, spareMake, spareModel;
            // A consignment earns its commission, anything else earns price less total cost, and
            // the agent fee comes off both: commission 250,000 with fee 30,000 gives 220,000,
            // price 3,400,000 with cost 3,150,000 and no fee gives 250,000.
            pr = (view(source, spare) == CarSource::consignment ? number(commission) : p - c) - f;
            // trimmed drops the spaces left at the ends by an empty make or year; an empty model
            // still leaves two spaces in the middle.
            carName =
                QString(view(make, spareMake) % u' ' % view(model, spareModel) % u' ' % yearText(year)).trimmed();
        }
        price += p;
        cost += c;
        fee += f;
        profit += pr;
        rows.append(Row{date ? date->toJulianDay() : yearZero,
                        QList<Value>{Value::fromOptionalDate(date), text(numberField), std::move(carName), p, c, f, pr}});
    }
    // Latest deal first; undated ones come last in store order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.day > b.day; });
    TableData data;
    data.headers = {u"Date"_s, u"Deal"_s, u"Car"_s, u"Sale price"_s, u"Total cost"_s, u"Commission paid"_s,
                    u"Profit"_s};
    data.rows.reserve(rows.size());
    for (Row &row : rows)
        data.rows.append(std::move(row.cells));
    // The deal and car columns stay blank in the totals row.
    data.totalsRow = QList<Value>{u"Total"_s, QString(), QString(), price, cost, fee, profit};
    data.moneyColumns = {3, 4, 5, 6};
    return data;
}

TableData salesBySalesmanReport(const RecordStore &store)
{
    struct Group {
        QString name;
        qint64 deals = 0;
        double sales = 0;
        double profit = 0;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> index;
    for (const Record &deal : recordsOf(store, CollectionKey::deals)) {
        // Only deals that isDealThisMonth accepts are counted.
        if (!isDealThisMonth(deal))
            continue;
        QString name = textValue(deal, DealField::salesman);
        // Deals without a salesman share one row under this name.
        if (name.isEmpty())
            name = u"(not set)"_s;
        Group &g = groupFor(groups, index, name);
        ++g.deals;
        g.sales += numberValue(deal, DealField::price);
        g.profit += dealProfit(deal, store);
    }
    TableData data;
    data.headers = {u"Salesman"_s, u"Deals"_s, u"Sales"_s, u"Profit"_s};
    for (const Group &g : groups)
        data.rows.append(QList<Value>{g.name, g.deals, g.sales, g.profit});
    data.moneyColumns = {2, 3};
    return data;
}

QString winRateText(qint64 won, qint64 leads)
{
    // In this order, as the figure is defined: 23 of 40 is 57.49999… and so 57%.
    const double rate = double(won) / double(leads) * 100;
    // Never given zero leads by the report, since a group exists only once a lead was counted in
    // it.
    return QString::number(qint64(std::round(rate))) + u'%';
}

TableData leadsBySourceReport(const RecordStore &store)
{
    struct Group {
        QString name;
        qint64 leads = 0;
        qint64 testDrives = 0;
        qint64 won = 0;
    };
    QList<Group> groups;
    QHash<QString, qsizetype> index;
    for (const Record &lead : recordsOf(store, CollectionKey::leads)) {
        // Leads without a source form one group whose name is empty.
        Group &g = groupFor(groups, index, textValue(lead, LeadField::source));
        const QString stage = textValue(lead, LeadField::status);
        ++g.leads;
        // Reaching a test drive or any later stage counts, so a won lead is counted in both this
        // column and the next.
        if (stage == LeadStage::testDrive || stage == LeadStage::negotiating || stage == LeadStage::won)
            ++g.testDrives;
        if (stage == LeadStage::won)
            ++g.won;
    }
    TableData data;
    data.headers = {u"Source"_s, u"Leads"_s, u"Test drives"_s, u"Won"_s, u"Win rate"_s};
    for (const Group &g : groups)
        data.rows.append(QList<Value>{g.name, g.leads, g.testDrives, g.won, winRateText(g.won, g.leads)});
    return data;
}

std::vector<ReportDefinition> dealershipReports()
{
    // The reports come back in this order, each computed from the store when called.
    return {
        {.title = u"Stock aging"_s,
         .description = u"Cars in stock, days in stock, total cost and asking price."_s,
         .compute = stockAgingReport},
        {.title = u"Profit per car sold"_s,
         .description = u"Every deal with sale price, total cost, commission and profit."_s,
         .compute = profitPerCarReport},
        {.title = u"Sales by salesman"_s,
         .description = u"Deals and profit per salesman, this month."_s,
         .compute = salesBySalesmanReport},
        {.title = u"Leads by source"_s,
         .description = u"Leads, test drives, wins and win rate per source."_s,
         .compute = leadsBySourceReport},
    };
}
