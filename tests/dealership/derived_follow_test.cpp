/*
 * Checks that values derived from a RecordStore (deal sums, car costs, statuses and active deals,
 * customer counts, lead matches, dashboard tiles and lists) stay right while the store changes, by
 * comparing them after each change with the same values computed over a fresh copy of the records.
 * derivedOf gathers every value into one comparable Derived, and rebuiltOf computes it on a copy
 * that has no history. The DerivedFollow fixture seeds cars, deals, payments and costs whose
 * floating-point sums depend on the order they are added in. Through DerivedIndex version and
 * changesSince, the tests also check that small changes were followed from the change log, that
 * many changes or a reset fall back to a full build, and how the Table log itself records changes.
 */
#include "dealership/dashboard.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "dealership/lead_matching.h"
#include "dealership/statuses.h"
#include "dealership_fixture.h"
#include "text/value_formatter.h"

#include <functional>

namespace {
// Everything derived from a store that a change may move, with money as exact numbers.
struct Derived {
    // Money stays as double and is compared exactly by the defaulted operator==, so a sum added in
    // another order shows up as a mismatch in the last bit.
    QMap<QString, double> received, balance, refurb;
    QMap<QString, QString> status;
    QMap<QString, QStringList> activeDeals;
    QMap<QString, qint64> bought;
    QMap<QString, bool> refusedSale;
    QString matches;
    QStringList tiles;
    QList<QStringList> lists;
    // The defaulted comparison checks every member; QMap equality also fails when the sets of ids
    // differ, not only the values.
    bool operator==(const Derived &) const = default;
};

QStringList ids(const QList<Record> &records)
{
    QStringList out;
    for (const Record &r : records)
        out.append(r.id);
    return out;
}

// Queries every derived value against the given store, so after a change each part must give an
// answer that matches the store's current records.
Derived derivedOf(const RecordStore &store)
{
    Derived d;
    for (const Record &deal : recordsOf(store, CollectionKey::deals)) {
        d.received[deal.id] = dealReceived(deal, store);
        d.balance[deal.id] = dealBalance(deal, store);
    }
    // Payments to a deal that is not there count too.
    d.received[u"gone"_s] = dealReceived(Record(CollectionKey::deals, u"gone"_s), store);
    for (const Record &car : recordsOf(store, CollectionKey::cars)) {
        d.refurb[car.id] = carRefurbCost(car, store);
        d.status[car.id] = carStatus(car, store);
        d.activeDeals[car.id] = ids(activeDealsOfCar(car, store));
        // An unsaved deal on each car is validated; has_value() is true when validateDeal returns
        // something, and the test reads that as the car refusing another sale, which depends on
        // the car's active deals.
        d.refusedSale[car.id] =
            validateDeal(Record(CollectionKey::deals, u"new"_s, {{DealField::car, car.id}}), store).has_value();
    }
    for (const Record &customer : recordsOf(store, CollectionKey::customers))
        d.bought[customer.id] = carsBoughtColumn(customer, store);
    // A lead that wants two words; the text returned changes as cars enter or leave stock.
    d.matches = matchingCarsInStock(Record(CollectionKey::leads, u"l"_s, {{LeadField::wants, u"honda kia"_s}}), store);
    const ValueFormatter money{u"Rs"_s, 2};
    // The five tiles are formatted with currency "Rs" and 2 decimals and compared as text.
    d.tiles = QStringList{carsInStockTile(store, money), stockValueTile(store, money), soldThisMonthTile(store, money),
                          profitThisMonthTile(store, money), balancesDueTile(store, money)};
    d.lists = {ids(followUpsDueList(store)), ids(slowStockList(store)), ids(balancesToCollectList(store))};
    return d;
}

// The same records in a store of their own, so everything is built from nothing.
Derived rebuiltOf(const RecordStore &store)
{
    // Records are put into an empty store in the order recordsOf gives them, so the copy has the
    // same rows in the same order but no derived history, and derivedOf computes everything from
    // nothing.
    RecordStore copy;
    for (const QString &key : store.tableKeys())
        for (const Record &r : recordsOf(store, key))
            copy.putRecord(r);
    return derivedOf(copy);
}

class DerivedFollow : public DealershipTest {
protected:
    void SetUp() override
    {
        DealershipTest::SetUp();
        // Asking price is twice the cost, and bought is set the given number of days before the
        // fixture's today, so c4 at 200 days and c1 at 90 days are older stock than c2.
        const auto car = [&](const QString &id, const QString &make, double cost, int days) {
            put(CollectionKey::cars, id, {{CarField::title, id}, {CarField::make, make}, {CarField::cost, cost},
                                         {CarField::asking, cost * 2}, {CarField::bought, daysAgo(days)}});
        };
        // Costs with fractions that are not exact in binary, so any difference in how sums are
        // formed changes the result.
        car(u"c1"_s, u"Honda"_s, 1000.1, 90);
        car(u"c2"_s, u"Kia"_s, 2000.2, 10);
        car(u"c3"_s, u"Honda"_s, 3000.3, 70);
        car(u"c4"_s, u"Kia"_s, 400.7, 200);
        put(CollectionKey::customers, u"cu1"_s);
        put(CollectionKey::customers, u"cu2"_s);
        const auto deal = [&](const QString &id, const QString &car, const QString &customer, const QString &status) {
            put(CollectionKey::deals, id, {{DealField::car, car}, {DealField::customer, customer},
                                          {DealField::date, isoDate(today)}, {DealField::price, 5000.3},
                                          {DealField::agentFee, 10.1}, {DealField::status, status}});
        };
        // One deal per status: d1 booked, d2 delivered, d3 cancelled, all at price 5000.3, so
        // status changes move cars between states.
        deal(u"d1"_s, u"c1"_s, u"cu1"_s, DealStatus::booked);
        deal(u"d2"_s, u"c2"_s, u"cu1"_s, DealStatus::delivered);
        deal(u"d3"_s, u"c3"_s, u"cu2"_s, DealStatus::cancelled);
        // Amounts whose sum depends on the order they are added in.
        const double amounts[] = {0.1, 0.2, 0.3, 1e16, 1.0, 0.7};
        for (int i = 0; i < 6; ++i)
            put(CollectionKey::payments, u"p"_s + QString::number(i),
                {{PaymentField::deal, i < 4 ? u"d1"_s : u"d2"_s}, {PaymentField::amount, amounts[i]}});
        // Points at a deal id no record has.
        put(CollectionKey::payments, u"stray"_s, {{PaymentField::deal, u"gone"_s}, {PaymentField::amount, 3.3}});
        // k0, k1 and k2 (0.1, 0.2, 0.3) are costs of c1, and k3 (0.4) is a cost of c4.
        for (int i = 0; i < 4; ++i)
            put(CollectionKey::costs, u"k"_s + QString::number(i),
                {{CostField::car, i < 3 ? u"c1"_s : u"c4"_s}, {CostField::amount, 0.1 * (i + 1)}});
        put(CollectionKey::leads, u"l1"_s, {{LeadField::followUp, daysAgo(1)}});
    }

    // Precondition: a record with that id is in that table, since the result of find is
    // dereferenced.
    Record stored(const QString &collection, const QString &id) { return *store.tableFor(collection).find(id); }
    // Edits a copy of the stored record and puts it back under the same id, so the table logs a
    // replacement of the existing row.
    void edit(const QString &collection, const QString &id, const QString &field, Value value)
    {
        Record r = stored(collection, id);
        r.set(field, std::move(value));
        store.putRecord(r);
    }
    void remove(const QString &collection, const QString &id) { store.removeRecord(stored(collection, id)); }
};

// A table of changes, each made to the store the earlier ones left: the values that follow
// the change equal those built from nothing over the same records, to the last bit.
TEST_F(DerivedFollow, EveryChangeGivesWhatABuildGives)
{
    // Each case runs on the store the earlier cases left: "book it again" undoes "cancel a deal",
    // and "add a car its deals pointed at" brings back c4 after "delete a sold car".
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"add a payment", [&] { put(CollectionKey::payments, u"new"_s, {{PaymentField::deal, u"d1"_s}, {PaymentField::amount, 0.3}}); }},
        {"edit a payment's amount", [&] { edit(CollectionKey::payments, u"p1"_s, PaymentField::amount, 0.25); }},
        {"point a payment at another deal", [&] { edit(CollectionKey::payments, u"p0"_s, PaymentField::deal, u"d2"_s); }},
        {"point a payment at no deal", [&] { edit(CollectionKey::payments, u"p4"_s, PaymentField::deal, 7.0); }},
        {"delete a payment", [&] { remove(CollectionKey::payments, u"p2"_s); }},
        {"delete and add again (now last)", [&] {
             // Removing and putting back the same record moves it to the end of the table, which
             // changes the order d1's payments are summed in.
             const Record p = stored(CollectionKey::payments, u"p1"_s);
             store.removeRecord(p);
             store.putRecord(p);
         }},
        {"add a cost", [&] { put(CollectionKey::costs, u"k9"_s, {{CostField::car, u"c2"_s}, {CostField::amount, 0.7}}); }},
        {"move a cost to another car", [&] { edit(CollectionKey::costs, u"k0"_s, CostField::car, u"c4"_s); }},
        {"delete a cost", [&] { remove(CollectionKey::costs, u"k1"_s); }},
        {"cancel a deal", [&] { edit(CollectionKey::deals, u"d1"_s, DealField::status, DealStatus::cancelled); }},
        {"book it again", [&] { edit(CollectionKey::deals, u"d1"_s, DealField::status, DealStatus::booked); }},
        {"a cancelled deal booked", [&] { edit(CollectionKey::deals, u"d3"_s, DealField::status, DealStatus::booked); }},
        {"move a deal to another car", [&] { edit(CollectionKey::deals, u"d2"_s, DealField::car, u"c4"_s); }},
        {"a deal's price", [&] { edit(CollectionKey::deals, u"d3"_s, DealField::price, 9000.9); }},
        {"a second deal on a car", [&] { put(CollectionKey::deals, u"d4"_s, {{DealField::car, u"c1"_s}, {DealField::customer, u"cu2"_s}}); }},
        {"delete the first deal of a car", [&] { remove(CollectionKey::deals, u"d1"_s); }},
        {"a car on consignment", [&] {
             // Two edits to one row in the same case, so the index sees both before the next
             // query.
             edit(CollectionKey::cars, u"c2"_s, CarField::source, u"Consignment"_s);
             edit(CollectionKey::cars, u"c2"_s, CarField::commission, 300.3);
         }},
        {"a car's cost and purchase date", [&] {
             // Changing cost and purchase date together moves both stock value and slow stock.
             edit(CollectionKey::cars, u"c2"_s, CarField::cost, 2500.5);
             edit(CollectionKey::cars, u"c2"_s, CarField::bought, daysAgo(100));
         }},
        {"delete a sold car", [&] { remove(CollectionKey::cars, u"c4"_s); }},
        {"add a car its deals pointed at", [&] { put(CollectionKey::cars, u"c4"_s, {{CarField::make, u"Kia"_s}, {CarField::cost, 1.5}}); }},
        {"a follow-up due and one won", [&] {
             // l2's follow-up is due today while l1 is marked won, so the due list both gains and
             // loses a lead.
             put(CollectionKey::leads, u"l2"_s, {{LeadField::followUp, isoDate(today)}});
             edit(CollectionKey::leads, u"l1"_s, LeadField::status, LeadStage::won);
         }},
        {"delete a customer's deal", [&] { remove(CollectionKey::deals, u"d4"_s); }},
    };
    // Before any change, the followed values already match a build over the copy.
    ASSERT_EQ(derivedOf(store), rebuiltOf(store));
    for (const auto &c : cases) {
        // The version is read before the change; changesSince returning a value afterwards shows
        // the index could follow the log instead of building again.
        const quint64 version = DerivedIndex::of(store).version();
        c.change();
        const Derived after = derivedOf(store);
        EXPECT_TRUE(DerivedIndex::of(store).changesSince(version)) << c.what << ": followed, not built again";
        EXPECT_EQ(after, rebuiltOf(store)) << c.what;
        // The result is discarded; only the queries against this store matter here.
        derivedOf(store); // the dashboard's figures are again this store's, not the copy's
    }
}

// Several changes to both sides of a reference before the next question: cars removed
// from the middle (the rows after them move up) and added again, records pointing at ids
// no record has yet. What follows them equals a build, and is still followed.
TEST_F(DerivedFollow, ChangesToBothTablesBeforeTheNextQuestion)
{
    // Each batch makes several changes across tables with no query in between, so the index has to
    // follow a run of changes at once.
    const struct {
        const char *what;
        std::function<void()> change;
    } batches[] = {
        {"the first car removed, a cost for a later car", [&] {
             // Removing c1, the first car row, moves every later car row up by one.
             remove(CollectionKey::cars, u"c1"_s);
             put(CollectionKey::costs, u"k8"_s, {{CostField::car, u"c3"_s}, {CostField::amount, 0.6}});
             // Moves p4 from d2 to the cancelled deal d3.
             edit(CollectionKey::payments, u"p4"_s, PaymentField::deal, u"d3"_s);
         }},
        {"it comes back last, a middle deal and a cost go", [&] {
             // c1 comes back with a new cost and takes the last row.
             put(CollectionKey::cars, u"c1"_s, {{CarField::make, u"Honda"_s}, {CarField::cost, 7.7}});
             remove(CollectionKey::costs, u"k3"_s);
             remove(CollectionKey::deals, u"d2"_s);
         }},
        {"a deal and a cost for a car not there yet, then the car, then another car goes", [&] {
             // d9 and k9 name c9 and cu3 before either exists; both references must resolve once
             // those records are added.
             put(CollectionKey::deals, u"d9"_s, {{DealField::car, u"c9"_s}, {DealField::customer, u"cu3"_s}});
             put(CollectionKey::costs, u"k9"_s, {{CostField::car, u"c9"_s}, {CostField::amount, 0.9}});
             put(CollectionKey::cars, u"c9"_s, {{CarField::make, u"Kia"_s}, {CarField::cost, 9.9}});
             put(CollectionKey::customers, u"cu3"_s);
             remove(CollectionKey::cars, u"c2"_s);
         }},
        {"payments before their deal, a deal cancelled and its car removed", [&] {
             // q1 names d7 before d7 is added.
             put(CollectionKey::payments, u"q1"_s, {{PaymentField::deal, u"d7"_s}, {PaymentField::amount, 0.4}});
             put(CollectionKey::deals, u"d7"_s, {{DealField::car, u"c3"_s}, {DealField::price, 10.0}});
             // d1 is cancelled and then removed in the same batch, after its car c3 is gone.
             edit(CollectionKey::deals, u"d1"_s, DealField::status, DealStatus::cancelled);
             remove(CollectionKey::cars, u"c3"_s);
             remove(CollectionKey::deals, u"d1"_s);
         }},
        {"every car removed and one added", [&] {
             // c2 and c3 were removed in earlier batches, so this empties the cars table; c3 then
             // comes back with only a cost.
             for (const QString &id : {u"c4"_s, u"c1"_s, u"c9"_s})
                 remove(CollectionKey::cars, id);
             put(CollectionKey::cars, u"c3"_s, {{CarField::cost, 3.0}});
         }},
    };
    // Asked by id, also for records not (or no longer) there: what names them counts.
    const auto byId = [](const RecordStore &s) {
        // Every value is written with 17 significant digits, which is enough to tell any two
        // doubles apart, so a difference in the last bit changes the text.
        QStringList out;
        for (const QString &id : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c9"_s}) {
            const Record car(CollectionKey::cars, id);
            out << QString::number(carRefurbCost(car, s), 'g', 17) << ids(activeDealsOfCar(car, s)).join(u',');
        }
        for (const QString &id : {u"d1"_s, u"d2"_s, u"d3"_s, u"d7"_s, u"d9"_s})
            out << QString::number(dealReceived(Record(CollectionKey::deals, id), s), 'g', 17);
        for (const QString &id : {u"cu1"_s, u"cu2"_s, u"cu3"_s})
            out << QString::number(carsBoughtColumn(Record(CollectionKey::customers, id), s));
        return out;
    };
    // The same build-from-nothing as rebuiltOf, but for the by-id answers.
    const auto rebuiltById = [&] {
        RecordStore copy;
        for (const QString &key : store.tableKeys())
            for (const Record &r : recordsOf(store, key))
                copy.putRecord(r);
        return byId(copy);
    };
    ASSERT_EQ(derivedOf(store), rebuiltOf(store));
    for (const auto &b : batches) {
        // Version taken before the batch, as in the test above.
        const quint64 version = DerivedIndex::of(store).version();
        b.change();
        const Derived after = derivedOf(store);
        EXPECT_TRUE(DerivedIndex::of(store).changesSince(version)) << b.what << ": followed, not built again";
        EXPECT_EQ(after, rebuiltOf(store)) << b.what;
        EXPECT_EQ(byId(store), rebuiltById()) << b.what;
        derivedOf(store);
    }
}

// A sum is made again in table order, never by taking the old amount away: the same
// amounts in another order may give another number, as a plain scan gives it.
TEST_F(DerivedFollow, SumsKeepTableOrder)
{
    // A deal with price 1.0 and three payments a, b and c, in that table order.
    const Record deal = put(CollectionKey::deals, u"d"_s, {{DealField::price, 1.0}});
    for (const auto &[id, amount] : {std::pair{u"a"_s, 0.1}, {u"b"_s, 0.2}, {u"c"_s, 0.3}})
        put(CollectionKey::payments, id, {{PaymentField::deal, u"d"_s}, {PaymentField::amount, amount}});
    // Expects the left-to-right sum in table order a, b, c.
    EXPECT_EQ(dealReceived(deal, store), (0.1 + 0.2) + 0.3);
    edit(CollectionKey::payments, u"b"_s, PaymentField::amount, 0.25);
    // Editing b replaces it in its row, so the order stays a, b, c; taking 0.2 off the old total
    // and adding 0.25 could give a different last bit.
    EXPECT_EQ(dealReceived(deal, store), (0.1 + 0.25) + 0.3);
    const Record a = stored(CollectionKey::payments, u"a"_s);
    store.removeRecord(a);
    // a is now last, so the order is b, c, a.
    store.putRecord(a);
    EXPECT_EQ(dealReceived(deal, store), (0.25 + 0.3) + 0.1);
    // If these two were equal, the expectation above could not tell the orders apart; this keeps
    // the test meaningful.
    EXPECT_NE((0.25 + 0.3) + 0.1, (0.1 + 0.25) + 0.3) << "the order shows in these amounts";
}

// Many changes at once, or a reset, build the parts again, with the same results.
TEST_F(DerivedFollow, ManyChangesBuildAgain)
{
    // Brings the index up to date before the version is read.
    derivedOf(store);
    const quint64 version = DerivedIndex::of(store).version();
    // Makes more changes than the table log keeps, so changesSince(version) has no value and the
    // index has to build again.
    for (int i = 0; i < Table::keptChanges + 5; ++i)
        put(CollectionKey::payments, u"m"_s + QString::number(i), {{PaymentField::deal, u"d2"_s}, {PaymentField::amount, 0.1}});
    const Derived after = derivedOf(store);
    EXPECT_FALSE(DerivedIndex::of(store).changesSince(version));
    EXPECT_EQ(after, rebuiltOf(store));

    const QList<Record> cars = recordsOf(store, CollectionKey::cars);
    // reset empties every table; only the cars are put back, so no costs remain and the first
    // car's refurb cost must be 0, not a value kept from before.
    store.reset();
    for (const Record &car : cars)
        store.putRecord(car);
    EXPECT_EQ(derivedOf(store), rebuiltOf(store));
    EXPECT_EQ(carRefurbCost(cars.first(), store), 0.0);
}

// The table's log: each change with the row it touched, and nothing once it is too old or
// the table was adopted whole.
TEST(TableChanges, LogTheRowsTheyTouch)
{
    RecordStore store;
    Table &t = store.tableFor(u"cars"_s);
    // generation counts the table's changes; start is read before any record is put.
    const quint64 start = t.generation();
    store.putRecord(Record(u"cars"_s, u"a"_s));
    store.putRecord(Record(u"cars"_s, u"b"_s));
    const quint64 mid = t.generation();
    // Putting id a again replaces its row, so the log records a replacement.
    store.putRecord(Record(u"cars"_s, u"a"_s, {{u"x"_s, 1.0}}));
    store.removeRecord(*t.find(u"a"_s));
    const auto all = t.changesSince(start);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 4);
    EXPECT_EQ((*all)[0].kind, TableChange::appended);
    // at is the row touched: b was appended at row 1, after a at row 0.
    EXPECT_EQ((*all)[1].at, 1);
    EXPECT_EQ((*all)[2].kind, TableChange::replaced);
    EXPECT_EQ((*all)[3].kind, TableChange::removed);
    EXPECT_EQ((*all)[3].id, u"a"_s);
    // Only the replacement and the removal come after mid.
    EXPECT_EQ(t.changesSince(mid)->size(), 2);
    // Asking at the current generation gives an empty list, which differs from no value.
    EXPECT_TRUE(t.changesSince(t.generation())->isEmpty());

    // keptChanges further puts push the entries after mid out of the log, so changesSince(mid) has
    // no value while the last three entries are still kept.
    for (int i = 0; i < Table::keptChanges; ++i)
        store.putRecord(Record(u"cars"_s, u"b"_s));
    EXPECT_FALSE(t.changesSince(mid));
    EXPECT_EQ(t.changesSince(t.generation() - 3)->size(), 3);

    const QList<Record> dealRows{Record(u"deals"_s, u"d"_s)};
    IdIndex dealIndex;
    // Builds the id index for the rows, starting at row 0.
    dealIndex.insert(dealRows, 0);
    // Adopting installs rows and index whole, so the table has no log before its current
    // generation: changesSince(0) has no value, while the current generation gives an empty list.
    store.adoptTable(u"deals"_s, dealRows, std::move(dealIndex));
    const Table &deals = *store.findTable(u"deals"_s);
    EXPECT_FALSE(deals.changesSince(0));
    EXPECT_TRUE(deals.changesSince(deals.generation())->isEmpty());
}
} // namespace
