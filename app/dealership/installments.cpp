/*
 * Builds a deal's installment schedule from its price, down payment, count and start date, and
 * spreads the money received so far over the entries in order. walkPlan is the one walk over the
 * entries: buildInstallmentPlan collects them into a plan, and overdueInstallments sums what is
 * left on past entries without storing any. planInputsOfDeal reads the deal and asks the derived
 * values for the received money; a deal not paid in installments has no plan.
 * installmentPlanSection turns a plan into table rows with a status each.
 */
#include "dealership/installments.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

int installmentCountOf(double count)
{
    // NaN or infinity gives no installments.
    if (!std::isfinite(count))
        return 0;
    // Rounding is half away from zero, so 2.5 gives 3; counts above maxInstallmentCount are cut to
    // it and negative ones give 0.
    const double rounded = std::round(count);
    if (rounded > maxInstallmentCount)
        return maxInstallmentCount;
    return rounded < 0 ? 0 : int(rounded);
}

namespace {
enum class EntryKind { down, installment, balance };

struct PlanInputs {
    int count = 0;
    QDate start;
    double down = 0;
    double received = 0;
    double price = 0;
};

std::optional<PlanInputs> planInputsOfDeal(const Record &deal, const RecordStore &store)
{
    if (textValue(deal, DealField::payment) != DealPayment::installments)
        return std::nullopt;
    PlanInputs in;
    in.price = numberValue(deal, DealField::price);
    in.down = numberValue(deal, DealField::down);
    in.count = installmentCountOf(numberValue(deal, DealField::count));
    // Without a deal date the plan starts today, so its due dates move with the current day.
    in.start = dateValue(deal, DealField::date).value_or(todayDate());
    in.received = dealReceived(deal, store);
    return in;
}

// Walks the plan's entries in order with their allotted part, without building the plan,
// so that a column over every deal allocates nothing per installment.
template<class Visit>
void walkPlan(const PlanInputs &in, Visit visit)
{
    const int count = std::min(in.count, maxInstallmentCount);
    double unallotted = in.received;
    // Received money fills the entries in order, each taking at most its amount and never less
    // than zero. For example, 1500 received against a 1000 down payment and 800 installments pays
    // the down payment in full, 500 of the first installment and nothing later.
    auto addEntry = [&](EntryKind kind, int number, QDate due, double amount) {
        const double paid = std::max(std::min(unallotted, amount), 0.0);
        unallotted -= paid;
        visit(kind, number, due, amount, paid);
    };
    // A down payment above the price asks only for the price: the plan never totals more
    // than the deal, or a fully paid deal would still show money owed.
    const double down = std::min(in.down, in.price);
    if (down > 0)
        addEntry(EntryKind::down, 0, in.start, down);
    // The financed part uses the uncapped down payment, so a down payment at or above the price
    // leaves nothing financed and no installments.
    const double financed = std::max(in.price - in.down, 0.0);
    if (count > 0 && financed > 0) {
        // For example, 1000 over 3 installments gives 333, 333 and a last one of 334.
        const double regular = std::floor(financed / count);
        for (int j = 1; j <= count; ++j) {
            // The last one takes the rest, so the installments add up to the financed amount.
            const double amount = j == count ? financed - (count - 1) * regular : regular;
            addEntry(EntryKind::installment, j, addMonthsClamped(in.start, j), amount);
        }
    } else if (financed > 0) {
        addEntry(EntryKind::balance, 0, in.start, financed);
    }
}

QString entryLabel(EntryKind kind, int number)
{
    switch (kind) {
    case EntryKind::down:
        return u"Down payment"_s;
    case EntryKind::installment:
        return u"Installment %1"_s.arg(number);
    case EntryKind::balance:
        break;
    }
    return u"Balance"_s;
}

double leftOf(double amount, double paid)
{
    return std::max(amount - paid, 0.0);
}
} // namespace

std::optional<InstallmentPlan> installmentPlanOfDeal(const Record &deal, const RecordStore &store)
{
    const std::optional<PlanInputs> in = planInputsOfDeal(deal, store);
    if (!in)
        return std::nullopt;
    return buildInstallmentPlan(in->count, in->start, in->down, in->received, in->price);
}

InstallmentPlan buildInstallmentPlan(int count, QDate start, double down, double received, double price)
{
    InstallmentPlan plan;
    // One slot more for the down payment; the clamp keeps a negative count from asking for a
    // negative size.
    plan.reserve(std::clamp(count, 0, maxInstallmentCount) + 1);
    walkPlan(PlanInputs{count, start, down, received, price},
             [&](EntryKind kind, int number, QDate due, double amount, double paid) {
                 plan.append({entryLabel(kind, number), due, amount, paid});
             });
    return plan;
}

QDate addMonthsClamped(QDate date, int months)
{
    // QDate moves to the last day of the target month when it is shorter.
    return date.addMonths(months);
}

double installmentLeft(const Installment &installment)
{
    return leftOf(installment.amount, installment.paid);
}

bool isInstallmentPaid(const Installment &installment)
{
    // Less than half a cent left counts as paid, so rounding leftovers do not keep an entry open.
    return installmentLeft(installment) < 0.005;
}

std::optional<Installment> firstOpenInstallment(const InstallmentPlan &plan)
{
    for (const Installment &entry : plan)
        if (!isInstallmentPaid(entry))
            return entry;
    return std::nullopt;
}

TableData installmentPlanSection(const Record &deal, const RecordStore &store)
{
    TableData table;
    const std::optional<InstallmentPlan> plan = installmentPlanOfDeal(deal, store);
    if (!plan) {
        // A deal without a plan gets a table with only the "#" header and no rows.
        table.headers = QStringList{u"#"_s};
        return table;
    }
    table.headers = QStringList{u"#"_s, u"Due date"_s, u"Amount"_s, u"Paid"_s, u"Left"_s, u"Status"_s};
    table.moneyColumns = {2, 3, 4};
    const QDate today = todayDate();
    for (const Installment &entry : *plan) {
        const double left = installmentLeft(entry);
        // An entry due today is not late; only an earlier due date is.
        const bool late = entry.dueDate < today;
        QString status;
        if (left < 0.005)
            status = u"Paid"_s;
        else if (entry.paid > 0)
            status = late ? u"Part paid, late"_s : u"Part paid"_s;
        else
            status = late ? u"Overdue"_s : u"Due"_s;
        table.rows.append(QList<Value>{entry.label, entry.dueDate, entry.amount, entry.paid, left, status});
    }
    return table;
}

std::optional<double> overdueInstallments(const Record &deal, const RecordStore &store)
{
    const std::optional<PlanInputs> in = planInputsOfDeal(deal, store);
    if (!in)
        return std::nullopt;
    // A cancelled deal owes nothing.
    if (!isActiveDeal(deal))
        return 0.0;
    const QDate today = todayDate();
    double sum = 0;
    walkPlan(*in, [&](EntryKind, int, QDate due, double amount, double paid) {
        // Only entries due before today count, the down payment included, which is due on the
        // start date.
        if (due < today)
            sum += leftOf(amount, paid);
    });
    return sum;
}
