/*
 * Tests the values derived for a deal: the amount received from its payments, balance, profit,
 * badge and colours, and the car column. It also tests validateDeal's rule of one active deal per
 * car and the count of a customer's active deals. SetUp stores a purchased car whose total cost is
 * 1000 and a consignment car, and each case adds a deal and an optional payment that point at
 * them.
 */
#include "dealership/colours.h"
#include "dealership/computed_columns.h"
#include "dealership/derived_values.h"
#include "dealership/lead_matching.h"
#include "dealership/statuses.h"
#include "dealership_fixture.h"

class DealValues : public DealershipTest {
protected:
    // The car "car" costs 900 plus 100 refurb, a total of 1000. The car "cons" is on consignment
    // with commission 300, and its 5e6 cost must not reach the profit.
    void SetUp() override
    {
        DealershipTest::SetUp();
        put(u"cars"_s, u"car"_s, {{u"make"_s, u"Honda"_s}, {u"model"_s, u"Civic"_s}, {u"cost"_s, 900.0}});
        put(u"costs"_s, u"k1"_s, {{u"car"_s, u"car"_s}, {u"amount"_s, 100.0}});
        put(u"cars"_s, u"cons"_s, {{u"source"_s, u"Consignment"_s}, {u"commission"_s, 300.0}, {u"cost"_s, 5e6}});
    }
};

TEST_F(DealValues, BalanceProfitAndBadge)
{
    using namespace DealershipColour;
    struct Case {
        const char *name;
        const char16_t *car;
        double price, paid, agentfee;
        const char16_t *status;
        double balance, profit;
        BadgeSpec badge;
        Colour balanceColour, profitColour;
    };
    // Balance is price − paid, and a balance over 0.5 turns the balance red and makes a Delivered
    // badge orange with "balance due". Profit is price − total car cost − agent fee, for example
    // 1500.51 − 1000 = 500.51 and 1200 − 1000 − 200 = 0, which is still green. A missing car gives
    // profit 0, a consignment deal gives commission − fee (300 − 120 = 180), and an empty status
    // shows as Booked.
    const Case cases[] = {
        {"balance 0.51", u"car", 1500.51, 1500, 0, u"Delivered", 0.51, 500.51,
         {u"Delivered, balance due"_s, orange}, red, green},
        {"balance 0.5", u"car", 1500.5, 1500, 0, u"Delivered", 0.5, 500.5, {u"Delivered"_s, green}, green, green},
        {"balance 0.49", u"car", 1500.49, 1500, 0, u"Delivered", 1500.49 - 1500, 500.49, {u"Delivered"_s, green},
         green, green},
        {"overpaid", u"car", 1400, 1500, 0, u"Booked", -100, 400, {u"Booked"_s, blue}, green, green},
        {"profit exactly 0", u"car", 1200, 0, 200, u"Cancelled", 1200, 0, {u"Cancelled"_s, grey}, red, green},
        {"loss", u"car", 900, 0, 0, u"", 900, -100, {u"Booked"_s, blue}, red, red},
        {"missing car", u"gone", 1000, 0, 50, u"Booked", 1000, 0, {u"Booked"_s, blue}, red, green},
        {"consignment", u"cons", 7e6, 7e6, 120, u"Delivered", 0, 180, {u"Delivered"_s, green}, green, green},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = u"d%1"_s.arg(++n);
        const Record deal = put(u"deals"_s, id,
                                {{u"car"_s, QString::fromUtf16(c.car)},
                                 {u"price"_s, c.price},
                                 {u"agentfee"_s, c.agentfee},
                                 {u"status"_s, QString::fromUtf16(c.status)}});
        // A zero payment is never stored, so dealReceived must give 0 when a deal has no payment
        // records.
        if (c.paid != 0)
            put(u"payments"_s, id + u"-p"_s, {{u"deal"_s, id}, {u"amount"_s, c.paid}});
        EXPECT_DOUBLE_EQ(dealReceived(deal, store), c.paid);
        // Exact equality: the balance is the plain double price − paid. That is why the 0.49 case
        // writes its expected value as 1500.49 - 1500 rather than 0.49.
        EXPECT_EQ(dealBalance(deal, store), c.price - c.paid);
        EXPECT_NEAR(dealBalance(deal, store), c.balance, 1e-9);
        EXPECT_NEAR(dealProfit(deal, store), c.profit, 1e-9);
        EXPECT_EQ(dealBadge(deal, store), c.badge);
        EXPECT_EQ(dealBalanceColour(deal, store), c.balanceColour);
        EXPECT_EQ(dealProfitColour(deal, store), c.profitColour);
    }
    // A deal whose car is missing shows an empty car column, and an existing car shows make and
    // model.
    EXPECT_EQ(dealCarColumn(Record(u"deals"_s, u"x"_s, {{u"car"_s, u"gone"_s}}), store), Value(QString()));
    EXPECT_EQ(dealCarColumn(Record(u"deals"_s, u"x"_s, {{u"car"_s, u"car"_s}}), store), Value(u"Honda Civic"_s));
}

TEST_F(DealValues, PaymentsSumInTableOrderFromZero)
{
    // 0.1 + 0.2 + 0.3 in this order differs from other orders in the last bit.
    const Record deal = put(u"deals"_s, u"d"_s, {{u"price"_s, 1.0}});
    put(u"payments"_s, u"p1"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 0.1}});
    put(u"payments"_s, u"p2"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 0.2}});
    put(u"payments"_s, u"px"_s, {{u"deal"_s, u"other"_s}, {u"amount"_s, 5.0}});
    put(u"payments"_s, u"p3"_s, {{u"deal"_s, u"d"_s}, {u"amount"_s, 0.3}});
    // px belongs to another deal and pn stores its deal as the number 7, so neither is summed.
    put(u"payments"_s, u"pn"_s, {{u"deal"_s, qint64(7)}, {u"amount"_s, 1.0}}); // a number is not an id
    // Adds from zero in the order the payments were stored, the order dealReceived must follow to
    // match bit for bit.
    double plain = 0;
    plain += 0.1;
    plain += 0.2;
    plain += 0.3;
    EXPECT_EQ(dealReceived(deal, store), plain);
    EXPECT_EQ(dealReceived(deal, store), sumOfAmounts(childRecords(store, u"payments"_s, u"deal", Value(u"d"_s))));
}

TEST_F(DealValues, ValidateDealAgainstOtherActiveDeals)
{
    // d0 is cancelled, so only d1 is an active deal on this car.
    const Record first =
        put(u"deals"_s, u"d1"_s, {{u"car"_s, u"car"_s}, {u"status"_s, u"Booked"_s}, {u"number"_s, u"DL-0001"_s}});
    put(u"deals"_s, u"d0"_s, {{u"car"_s, u"car"_s}, {u"status"_s, u"Cancelled"_s}, {u"number"_s, u"DL-0000"_s}});
    const Record second(u"deals"_s, u"new"_s, {{u"car"_s, u"car"_s}, {u"status"_s, u"Booked"_s}});

    // Validation skips the deal being checked, so storing and re-checking a deal does not
    // conflict. A second active deal on the same car is rejected with a message that names the
    // other deal's number.
    EXPECT_EQ(validateDeal(first, store), std::nullopt) << "a deal never conflicts with itself";
    EXPECT_EQ(validateDeal(second, store), u"This car already has a deal (DL-0001). Cancel it first."_s);
    Record cancelledSecond = second;
    cancelledSecond.set(u"status"_s, u"Cancelled"_s);
    EXPECT_EQ(validateDeal(cancelledSecond, store), std::nullopt);
    const Record otherCar(u"deals"_s, u"new2"_s, {{u"car"_s, u"cons"_s}});
    EXPECT_EQ(validateDeal(otherCar, store), std::nullopt);

    // Once d1 is stored as cancelled, no active deal remains on the car and the new deal passes.
    Record cancelledFirst = first;
    cancelledFirst.set(u"status"_s, u"Cancelled"_s);
    store.putRecord(cancelledFirst);
    EXPECT_EQ(validateDeal(second, store), std::nullopt);
}

TEST_F(DealValues, CarsBoughtCountsActiveDeals)
{
    // The customer has two deals, but only the non-cancelled d1 counts, and a customer with no
    // deals gets 0.
    const Record customer = put(u"customers"_s, u"cu"_s, {{u"name"_s, u"Ali"_s}});
    put(u"deals"_s, u"d1"_s, {{u"customer"_s, u"cu"_s}, {u"status"_s, u"Booked"_s}});
    put(u"deals"_s, u"d2"_s, {{u"customer"_s, u"cu"_s}, {u"status"_s, u"Cancelled"_s}});
    put(u"deals"_s, u"d3"_s, {{u"customer"_s, u"other"_s}, {u"status"_s, u"Delivered"_s}});
    EXPECT_EQ(carsBoughtColumn(customer, store), 1);
    EXPECT_EQ(carsBoughtColumn(Record(u"customers"_s, u"nobody"_s), store), 0);
}
