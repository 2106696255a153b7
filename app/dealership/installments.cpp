#include "dealership/installments.h"

#include "dealership/derived_values.h"
#include "model/accessors.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

int installmentCountOf(double count)
{
    if (!std::isfinite(count))
        return 0;
    const double rounded = std::round(count);
    if (rounded > maxInstallmentCount)
        return maxInstallmentCount;
    return rounded < 0 ? 0 : int(rounded);
}

std::optional<InstallmentPlan> installmentPlanOfDeal(const Record &deal, const RecordStore &store)
{
    if (textValue(deal, u"payment") != u"Installments")
        return std::nullopt;
    const double price = numberValue(deal, u"price");
    const double down = numberValue(deal, u"down");
    const int count = installmentCountOf(numberValue(deal, u"count"));
    const QDate start = dateValue(deal, u"date").value_or(todayDate());
    return buildInstallmentPlan(count, start, down, dealReceived(deal, store), price);
}

InstallmentPlan buildInstallmentPlan(int count, QDate start, double down, double received, double price)
{
    count = std::min(count, maxInstallmentCount);
    InstallmentPlan plan;
    if (down > 0)
        plan.append({u"Down payment"_s, start, down, 0});
    const double financed = std::max(price - down, 0.0);
    if (count > 0 && financed > 0) {
        const double regular = std::floor(financed / count);
        plan.reserve(plan.size() + count);
        for (int j = 1; j <= count; ++j) {
            // The last one takes the rest, so the installments add up to the financed amount.
            const double amount = j == count ? financed - (count - 1) * regular : regular;
            plan.append({u"Installment %1"_s.arg(j), addMonthsClamped(start, j), amount, 0});
        }
    } else if (financed > 0) {
        plan.append({u"Balance"_s, start, financed, 0});
    }
    double unallotted = received;
    for (Installment &entry : plan) {
        entry.paid = std::max(std::min(unallotted, entry.amount), 0.0);
        unallotted -= entry.paid;
    }
    return plan;
}

QDate addMonthsClamped(QDate date, int months)
{
    // QDate moves to the last day of the target month when it is shorter.
    return date.addMonths(months);
}

double installmentLeft(const Installment &installment)
{
    return std::max(installment.amount - installment.paid, 0.0);
}

bool isInstallmentPaid(const Installment &installment)
{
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
        table.headers = QStringList{u"#"_s};
        return table;
    }
    table.headers = QStringList{u"#"_s, u"Due date"_s, u"Amount"_s, u"Paid"_s, u"Left"_s, u"Status"_s};
    table.moneyColumns = {2, 3, 4};
    const QDate today = todayDate();
    for (const Installment &entry : *plan) {
        const double left = installmentLeft(entry);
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
    const std::optional<InstallmentPlan> plan = installmentPlanOfDeal(deal, store);
    if (!plan)
        return std::nullopt;
    // A cancelled deal owes nothing.
    if (!isActiveDeal(deal))
        return 0.0;
    const QDate today = todayDate();
    double sum = 0;
    for (const Installment &entry : *plan)
        if (entry.dueDate < today)
            sum += installmentLeft(entry);
    return sum;
}
