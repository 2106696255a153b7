/*
 * Tests how an installment deal is turned into a dated payment plan, and how recorded payments are
 * spread over that plan. They also check the plan's table section, its status texts and the
 * overdue sum. Each test builds deals and payments in the fixture's store through the helpers
 * below, then reads the plan back with installmentPlanOfDeal or the section and overdue functions.
 * The dates assume the fixture's today is 5 March 2025, so earlier due dates count as past.
 */
#include "dealership/computed_columns.h"
#include "dealership/dealership_definition.h"
#include "dealership/installments.h"
#include "dealership/reminders.h"
#include "dealership_fixture.h"

#include <QStringList>

#include <cmath>
#include <limits>

// Fixture that adds installment deals and numbered payments to the shared store; m_payments keeps
// payment ids unique across every deal in one test.
class Installments : public DealershipTest {
protected:
    Record deal(const QString &id, Values values)
    {
        // The payment field is forced to Installments because a deal with any other payment, such
        // as the cash deal below, gets no plan at all.
        values.set(u"payment"_s, u"Installments"_s);
        return put(u"deals"_s, id, std::move(values));
    }
    void pay(const QString &dealId, double amount)
    {
        // Ids come out as "d-p1", "d-p2" and so on, so several payments to one deal never
        // overwrite each other.
        put(u"payments"_s, dealId + u"-p%1"_s.arg(++m_payments), {{u"deal"_s, dealId}, {u"amount"_s, amount}});
    }
    static QStringList labels(const InstallmentPlan &plan)
    {
        QStringList out;
        for (const Installment &i : plan)
            out.append(i.label);
        return out;
    }
    int m_payments = 0;
};

TEST_F(Installments, WorkedExample)
{
    // Balance 3,400,000 - 1,200,000 = 2,200,000 over 12 gives 183,333.33, so eleven installments
    // of 183,333 and a last one of 2,200,000 - 11 × 183,333 = 183,337.
    const Record d = deal(u"d"_s, {{u"price"_s, 3400000.0},
                                   {u"down"_s, 1200000.0},
                                   {u"count"_s, 12.0},
                                   {u"date"_s, u"2025-01-31"_s}});
    pay(u"d"_s, 1000000);
    pay(u"d"_s, 500000);
    const auto plan = installmentPlanOfDeal(d, store);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 13);
    EXPECT_EQ((*plan)[0].label, u"Down payment"_s);
    EXPECT_EQ((*plan)[0].dueDate, QDate(2025, 1, 31));
    EXPECT_EQ((*plan)[0].amount, 1200000);
    // Each due date is counted from the 31 January start and clamped to the month's last day, so
    // February gives the 28th but March is back to the 31st.
    const QDate dues[] = {{2025, 2, 28}, {2025, 3, 31}, {2025, 4, 30}, {2025, 5, 31}, {2025, 6, 30}, {2025, 7, 31},
                          {2025, 8, 31}, {2025, 9, 30}, {2025, 10, 31}, {2025, 11, 30}, {2025, 12, 31}, {2026, 1, 31}};
    for (int j = 1; j <= 12; ++j) {
        const Installment &i = (*plan)[j];
        EXPECT_EQ(i.label, u"Installment %1"_s.arg(j));
        EXPECT_EQ(i.dueDate, dues[j - 1]);
        EXPECT_EQ(i.amount, j == 12 ? 183337 : 183333);
    }
    // The 1,500,000 paid fills the down payment first, then installment 1 (183,333), leaving
    // 1,500,000 - 1,383,333 = 116,667 for installment 2.
    EXPECT_EQ((*plan)[0].paid, 1200000);
    EXPECT_EQ((*plan)[1].paid, 183333);
    EXPECT_EQ((*plan)[2].paid, 116667);
    EXPECT_EQ(installmentLeft((*plan)[2]), 66666);
    EXPECT_EQ((*plan)[3].paid, 0);
    // The first installment not fully paid is installment 2, even though installment 3 has nothing
    // paid.
    ASSERT_TRUE(firstOpenInstallment(*plan));
    EXPECT_EQ(firstOpenInstallment(*plan)->label, u"Installment 2"_s);

    // Today is 5 March 2025: installment 1 is paid, installment 2 (31 March) not yet due.
    const TableData t = installmentPlanSection(d, store);
    EXPECT_EQ(t.headers, (QStringList{u"#"_s, u"Due date"_s, u"Amount"_s, u"Paid"_s, u"Left"_s, u"Status"_s}));
    // Amount, Paid and Left (columns 2 to 4) are money; the plan section has no totals row.
    EXPECT_EQ(t.moneyColumns, (QSet<int>{2, 3, 4}));
    EXPECT_FALSE(t.totalsRow);
    ASSERT_EQ(t.rows.size(), 13);
    EXPECT_EQ(t.rows[2], (QList<Value>{u"Installment 2"_s, QDate(2025, 3, 31), 183333.0, 116667.0, 66666.0,
                                       u"Part paid"_s}));
    EXPECT_EQ(t.rows[3][5], Value(u"Due"_s));
    // Installment 2 falls due on 31 March, after today, so nothing is overdue yet although it is
    // only part paid.
    EXPECT_EQ(overdueInstallments(d, store), 0.0);
}

TEST_F(Installments, CountsAndAmounts)
{
    struct Case {
        const char *name;
        Value count;
        double price, down;
        QStringList labels;
        QList<double> amounts;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Counts that are zero, empty, negative, infinite or not numeric collapse to one "Balance"
    // row; a down payment at or above the price gives only a capped "Down payment" row, and no
    // positive price gives an empty plan.
    const Case cases[] = {
        {"count 0", 0.0, 500000, 0, {u"Balance"_s}, {500000}},
        {"count empty", Value(), 500000, 0, {u"Balance"_s}, {500000}},
        {"count negative", -4.0, 500000, 0, {u"Balance"_s}, {500000}},
        {"count not finite", inf, 500000, 0, {u"Balance"_s}, {500000}},
        {"count not a number text", u"twelve"_s, 500000, 0, {u"Balance"_s}, {500000}},
        {"down equals price", 12.0, 800, 800, {u"Down payment"_s}, {800}},
        {"down above price asks for the price", 12.0, 800, 1000, {u"Down payment"_s}, {800}},
        {"down without a price", 12.0, 0, 500, {}, {}},
        {"down with a negative price", 0.0, -100, 500, {}, {}},
        {"nothing at all", 12.0, 0, 0, {}, {}},
        {"count 2.5 rounds up", 2.5, 300, 0, {u"Installment 1"_s, u"Installment 2"_s, u"Installment 3"_s},
         {100, 100, 100}},
        {"count 2.4 rounds down", 2.4, 300, 0, {u"Installment 1"_s, u"Installment 2"_s}, {150, 150}},
        {"1,000 over 3", u"3"_s, 1200, 200, {u"Down payment"_s, u"Installment 1"_s, u"Installment 2"_s,
                                             u"Installment 3"_s}, {200, 333, 333, 334}},
    };
    // A fresh deal id per case keeps earlier cases' deals from being reused.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = u"d%1"_s.arg(++n);
        const auto plan = installmentPlanOfDeal(
            deal(id, {{u"price"_s, c.price}, {u"down"_s, c.down}, {u"count"_s, c.count}, {u"date"_s, u"2025-03-05"_s}}),
            store);
        ASSERT_TRUE(plan);
        EXPECT_EQ(labels(*plan), c.labels);
        QList<double> amounts;
        for (const Installment &i : *plan)
            amounts.append(i.amount);
        EXPECT_EQ(amounts, c.amounts);
        if (!plan->isEmpty()) {
            // The down payment and the single balance fall due on the deal date; numbered
            // installments start one month later.
            const bool first = plan->front().label == u"Down payment" || plan->front().label == u"Balance";
            EXPECT_EQ(plan->front().dueDate, first ? QDate(2025, 3, 5) : QDate(2025, 4, 5));
        }
    }
}

TEST_F(Installments, CountIsCapped)
{
    // NaN, negative infinity and negative fractions give a count of 0, fractions round to the
    // nearest whole count, and huge values stop at maxInstallmentCount.
    EXPECT_EQ(installmentCountOf(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(installmentCountOf(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(installmentCountOf(1e300), maxInstallmentCount);
    EXPECT_EQ(installmentCountOf(600.4), 600);
    EXPECT_EQ(installmentCountOf(-0.5), 0);
    const auto plan = installmentPlanOfDeal(
        deal(u"d"_s, {{u"price"_s, 1e6}, {u"count"_s, 5e7}, {u"date"_s, u"2025-01-01"_s}}), store);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), maxInstallmentCount);
    double total = 0;
    for (const Installment &i : *plan)
        total += i.amount;
    // Even split over the capped count, the remainder on the last installment makes the amounts
    // add up to the price exactly.
    EXPECT_EQ(total, 1e6);
    // A raw count far above the cap passed straight to buildInstallmentPlan is capped the same
    // way.
    EXPECT_EQ(buildInstallmentPlan(1000000, QDate(2025, 1, 1), 0, 0, 1e6).size(), maxInstallmentCount);
}

// Every date is counted from the original start rather than from the previous clamped date, so a
// 31st clamped to the 28th in February returns to the 31st in March.
TEST(AddMonthsClamped, AlwaysFromTheStartDate)
{
    const QDate leap(2024, 2, 29);
    EXPECT_EQ(addMonthsClamped(leap, 1), QDate(2024, 3, 29));
    EXPECT_EQ(addMonthsClamped(leap, 2), QDate(2024, 4, 29));
    EXPECT_EQ(addMonthsClamped(leap, 12), QDate(2025, 2, 28));
    // Four years from 29 February lands on another leap year, so no clamping happens.
    EXPECT_EQ(addMonthsClamped(leap, 48), QDate(2028, 2, 29));
    const QDate last(2025, 1, 31);
    EXPECT_EQ(addMonthsClamped(last, 1), QDate(2025, 2, 28));
    EXPECT_EQ(addMonthsClamped(last, 2), QDate(2025, 3, 31));
    EXPECT_EQ(addMonthsClamped(last, 23), QDate(2026, 12, 31));
    EXPECT_EQ(addMonthsClamped(last, 13), QDate(2026, 2, 28));
}

TEST_F(Installments, AllotmentAndTolerance)
{
    // 1,000 each due 1 January and 1 February; 999.996 received leaves 0.004 on the first.
    const Record d = deal(u"d"_s, {{u"price"_s, 2000.0}, {u"count"_s, 2.0}, {u"date"_s, u"2024-12-01"_s}});
    pay(u"d"_s, 999.996);
    auto plan = *installmentPlanOfDeal(d, store);
    // The 0.004 still owed counts as paid, so a payment within a small tolerance closes the
    // installment.
    EXPECT_TRUE(isInstallmentPaid(plan[0]));
    EXPECT_EQ(firstOpenInstallment(plan)->label, u"Installment 2"_s);
    EXPECT_EQ(installmentPlanSection(d, store).rows[0][5], Value(u"Paid"_s));
    const double left0 = std::max(1000 - 999.996, 0.0);
    // Both installments are past due; the overdue sum still adds the tiny 0.004 left on the first
    // even though its status reads Paid.
    EXPECT_EQ(overdueInstallments(d, store), 0 + left0 + 1000.0);

    // Exactly the total pays everything; more changes nothing.
    pay(u"d"_s, 1000.004);
    plan = *installmentPlanOfDeal(d, store);
    EXPECT_FALSE(firstOpenInstallment(plan));
    // Payment beyond the plan's total is not allotted anywhere: each installment's paid stays at
    // its amount.
    pay(u"d"_s, 500);
    const auto after = *installmentPlanOfDeal(d, store);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].paid, plan[0].paid);
    EXPECT_EQ(after[1].paid, plan[1].paid);
    for (const auto &row : installmentPlanSection(d, store).rows)
        EXPECT_EQ(row[5], Value(u"Paid"_s));

    // A negative total allots nothing.
    const auto refunded = buildInstallmentPlan(2, QDate(2025, 1, 1), 100, -50, 300);
    for (const Installment &i : refunded)
        EXPECT_EQ(i.paid, 0);
}

// The deal date of 10 January 2024 puts every due date in the past, so whatever is left is
// overdue.
TEST_F(Installments, DownPaymentAbovePriceNeverOwesMoreThanThePrice)
{
    // Due last year, so anything left would be late.
    const struct {
        const char *name;
        double price, down, count;
        QList<double> payments;
        QStringList statuses;
        double overdue;
    } cases[] = {
        {"paid in full", 800, 1000, 12, {800}, {u"Paid"_s}, 0},
        {"overpaid", 800, 1000, 12, {1000}, {u"Paid"_s}, 0},
        {"part paid", 800, 1000, 12, {300}, {u"Part paid, late"_s}, 500},
        {"nothing paid, no count", 800, 1000, 0, {}, {u"Overdue"_s}, 800},
        {"price not set", 0, 1000, 12, {}, {}, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = u"d%1"_s.arg(++n);
        const Record d = deal(id, {{u"price"_s, c.price}, {u"down"_s, c.down}, {u"count"_s, c.count},
                                   {u"date"_s, u"2024-01-10"_s}, {u"status"_s, u"Delivered"_s}});
        for (double amount : c.payments)
            pay(id, amount);
        QStringList statuses;
        for (const auto &row : installmentPlanSection(d, store).rows)
            statuses.append(row[5].textForm());
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(overdueInstallments(d, store), c.overdue);
        const auto plan = installmentPlanOfDeal(d, store);
        ASSERT_TRUE(plan);
        double total = 0;
        for (const Installment &i : *plan)
            total += i.amount;
        // The plan's amounts add up to the price, never to the larger down payment, and to zero
        // when the price is zero.
        EXPECT_EQ(total, std::max(c.price, 0.0));
        if (const auto open = firstOpenInstallment(*plan)) {
            // With one row in the plan, the open installment's left equals the whole overdue sum.
            EXPECT_EQ(installmentLeft(*open), c.overdue);
        }
    }
}

TEST_F(Installments, DueTodayVersusYesterday)
{
    // Installment 1 falls due today for the first deal and yesterday for the second.
    const Record dueToday = deal(u"t"_s, {{u"price"_s, 200.0}, {u"count"_s, 2.0}, {u"date"_s, u"2025-02-05"_s}});
    const Record dueYesterday = deal(u"y"_s, {{u"price"_s, 200.0}, {u"count"_s, 2.0}, {u"date"_s, u"2025-02-04"_s}});
    // Due today is still "Due" and adds nothing to overdue; only a due date before today counts as
    // late.
    EXPECT_EQ(installmentPlanSection(dueToday, store).rows[0][5], Value(u"Due"_s));
    EXPECT_EQ(overdueInstallments(dueToday, store), 0.0);
    EXPECT_EQ(installmentPlanSection(dueYesterday, store).rows[0][5], Value(u"Overdue"_s));
    EXPECT_EQ(overdueInstallments(dueYesterday, store), 100.0);

    pay(u"t"_s, 40);
    pay(u"y"_s, 40);
    EXPECT_EQ(installmentPlanSection(dueToday, store).rows[0][5], Value(u"Part paid"_s));
    EXPECT_EQ(installmentPlanSection(dueYesterday, store).rows[0][5], Value(u"Part paid, late"_s));
    // After 40 is paid on 100 due yesterday, 60 remains overdue and the status becomes "Part paid,
    // late".
    EXPECT_EQ(overdueInstallments(dueYesterday, store), 60.0);
}

TEST_F(Installments, DealsWithoutPlanAndCancelledDeals)
{
    // A cash deal is put directly, without the fixture's deal helper, so it has no plan and
    // overdue is 0.
    const Record cash =
        put(u"deals"_s, u"c"_s, {{u"payment"_s, u"Cash"_s}, {u"price"_s, 100.0}, {u"date"_s, u"2020-01-01"_s}});
    EXPECT_FALSE(installmentPlanOfDeal(cash, store));
    EXPECT_FALSE(overdueInstallments(cash, store));
    const TableData empty = installmentPlanSection(cash, store);
    // Without a plan the section keeps only the "#" header, with no rows or money columns.
    EXPECT_EQ(empty.headers, QStringList{u"#"_s});
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_TRUE(empty.moneyColumns.isEmpty());

    const auto &columns = collectionDefinitionOf(dealershipDefinition(), u"deals").computedColumns;
    // The overdue figure is expected to be the last computed column of the deals collection.
    const auto &overdueColumn = columns.back();
    EXPECT_EQ(overdueColumn.compute(cash, store), Value());

    put(u"customers"_s, u"cu"_s, {{u"name"_s, u"A"_s}});
    Record late = deal(u"l"_s, {{u"price"_s, 1000.0}, {u"count"_s, 4.0}, {u"date"_s, u"2024-01-01"_s},
                                {u"customer"_s, u"cu"_s}});
    // Four installments of 250 starting in 2024 are all past due, so the whole 1,000 is overdue.
    EXPECT_EQ(overdueColumn.compute(late, store), Value(1000.0));
    late.set(u"status"_s, u"Cancelled"_s);
    store.putRecord(late);
    // A cancelled deal reports an overdue of 0, and no payment reminder is offered for it.
    EXPECT_EQ(overdueColumn.compute(late, store), Value(0.0));
    EXPECT_FALSE(dealReminder(late, store, ValueFormatter{u"Rs"_s, 0}));
}
