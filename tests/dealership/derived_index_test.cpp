/*
 * Checks that derived values read through the dealership functions (car status, lead matching,
 * cars bought, deal balance and profit, deal badge, total cost and deal validation) reflect each
 * put, edit and removal straight away. A second test checks that a change to one table still shows
 * in values that also read another table, and that a reset builds again even when the new tables
 * reach the same change counts. A third checks that a new store, even at a reused address, or
 * several stores asked in turn, never get values belonging to another store.
 */
#include "dealership/derived_values.h"
#include "dealership/lead_matching.h"
#include "dealership/statuses.h"
#include "dealership_fixture.h"

// Every derived value follows put, change and remove at once.
TEST_F(DealershipTest, DerivedValuesFollowEveryChange)
{
    // Cost 100 and asking price 500.
    const Record car = put(u"cars"_s, u"car"_s,
                           {{u"title"_s, u"Civic"_s}, {u"make"_s, u"Honda"_s}, {u"cost"_s, 100.0},
                            {u"asking"_s, 500.0}});
    // The lead is never stored; only its wants text is matched against stock.
    const Record lead(u"leads"_s, u"l"_s, {{u"wants"_s, u"honda"_s}});
    const Record customer = put(u"customers"_s, u"cu"_s);
    EXPECT_EQ(carStatus(car, store), u"In stock"_s);
    EXPECT_EQ(matchingCarsInStock(lead, store), u"Civic"_s);

    Record deal = put(u"deals"_s, u"d"_s,
                      {{u"car"_s, u"car"_s}, {u"customer"_s, u"cu"_s}, {u"price"_s, 400.0}, {u"status"_s, u"Booked"_s}});
    // A booked deal takes the car out of stock, so the lead's match becomes "None".
    EXPECT_EQ(carStatus(car, store), u"Booked"_s);
    EXPECT_EQ(matchingCarsInStock(lead, store), u"None"_s);
    EXPECT_EQ(carsBoughtColumn(customer, store), 1);
    // No payments yet, so the balance is the full price of 400.
    EXPECT_EQ(dealBalance(deal, store), 400.0);

    Record payment = put(u"payments"_s, u"p"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 150.0}});
    // 400 - 150 = 250.
    EXPECT_EQ(dealBalance(deal, store), 250.0);
    // payment is a local copy; the change reaches the store only through putRecord.
    payment.set(u"amount"_s, 300.0);
    store.putRecord(payment);
    EXPECT_EQ(dealBalance(deal, store), 100.0);
    payment.set(u"deal"_s, u"elsewhere"_s);
    store.putRecord(payment);
    // Pointing the payment at an id with no deal drops it from d's sum, so the balance is 400
    // again.
    EXPECT_EQ(dealBalance(deal, store), 400.0);
    payment.set(u"deal"_s, u"d"_s);
    store.putRecord(payment);

    deal.set(u"status"_s, u"Delivered"_s);
    store.putRecord(deal);
    EXPECT_EQ(carStatus(car, store), u"Sold"_s);
    // Delivered with 400 - 300 = 100 still due.
    EXPECT_EQ(dealBadge(deal, store).label, u"Delivered, balance due"_s);

    const Record cost = put(u"costs"_s, u"k"_s, {{u"car"_s, u"car"_s}, {u"amount"_s, 50.0}});
    // Car cost 100 plus the extra cost 50.
    EXPECT_EQ(carTotalCost(car, store), 150.0);
    // Price 400 minus total cost 150 = 250.
    EXPECT_EQ(dealProfit(deal, store), 250.0);
    store.removeRecord(cost);
    EXPECT_EQ(carTotalCost(car, store), 100.0);

    deal.set(u"status"_s, u"Cancelled"_s);
    store.putRecord(deal);
    EXPECT_EQ(carStatus(car, store), u"In stock"_s);
    // A cancelled deal no longer counts as a car bought by its customer.
    EXPECT_EQ(carsBoughtColumn(customer, store), 0);
    EXPECT_EQ(matchingCarsInStock(lead, store), u"Civic"_s);

    store.removeRecord(payment);
    // With the payment removed, the balance returns to the full price.
    EXPECT_EQ(dealBalance(deal, store), 400.0);
    deal.set(u"status"_s, u"Booked"_s);
    store.putRecord(deal);
    EXPECT_EQ(carStatus(car, store), u"Booked"_s);
    store.removeRecord(deal);
    EXPECT_EQ(carStatus(car, store), u"In stock"_s);
    // No deal names the car any more, so validating a new deal for it returns no value.
    EXPECT_FALSE(validateDeal(Record(u"deals"_s, u"new"_s, {{u"car"_s, u"car"_s}}), store));

    store.reset();
    // The customer record is still in hand, but the emptied store has no deals for it.
    EXPECT_EQ(carsBoughtColumn(customer, store), 0);
}

// A change to one table leaves the parts built from other tables as they are, and a reset
// of the store, whose new tables may reach the same counts of changes, builds all again.
TEST_F(DealershipTest, PartsFollowTheirOwnTablesAndAReset)
{
    Record car = put(u"cars"_s, u"car"_s, {{u"title"_s, u"Civic"_s}, {u"make"_s, u"Honda"_s}, {u"cost"_s, 100.0}});
    put(u"costs"_s, u"k"_s, {{u"car"_s, u"car"_s}, {u"amount"_s, 50.0}});
    EXPECT_EQ(carTotalCost(car, store), 150.0);
    car.set(u"cost"_s, 200.0);
    store.putRecord(car);
    // Only the cars table changed, yet the total must use the new cost: 200 + 50 = 250.
    EXPECT_EQ(carTotalCost(car, store), 250.0);

    store.reset();
    // After the reset the same ids and the same number of puts come back, but with another cost
    // amount: 100 + 70 = 170.
    car = put(u"cars"_s, u"car"_s, {{u"title"_s, u"Civic"_s}, {u"cost"_s, 100.0}});
    put(u"costs"_s, u"k"_s, {{u"car"_s, u"car"_s}, {u"amount"_s, 70.0}});
    EXPECT_EQ(carTotalCost(car, store), 170.0);
    // touch changes no record, so the total must stay 170.
    store.touch();
    EXPECT_EQ(carTotalCost(car, store), 170.0);
}

// A new store is never mistaken for an earlier one, even at the same address and with
// the same number of changes.
TEST_F(DealershipTest, FreshStoreGetsFreshValues)
{
    // Held in an optional so one store can be destroyed and another built in the same storage, and
    // so at the same address.
    std::optional<RecordStore> s;
    const Record deal(u"deals"_s, u"d"_s, {{u"price"_s, 100.0}});
    s.emplace();
    s->putRecord(Record(u"payments"_s, u"p"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 30.0}}));
    EXPECT_EQ(dealReceived(deal, *s), 30.0);
    s.reset();
    // The new store has the same single payment id but another amount, 70 instead of 30.
    s.emplace();
    s->putRecord(Record(u"payments"_s, u"p"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 70.0}}));
    EXPECT_EQ(dealReceived(deal, *s), 70.0);

    // Several stores in turn each keep their own values.
    RecordStore other[6];
    // Six stores, each with one payment of amount i, asked alternately over two rounds; each must
    // keep answering its own amount.
    for (int i = 0; i < 6; ++i)
        other[i].putRecord(Record(u"payments"_s, u"p"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, double(i)}}));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dealReceived(deal, other[i]), double(i));
}
