#pragma once

// The installment plan of a deal paid in installments: computed from the deal's fields
// and its payments whenever it is needed, never stored.

#include "model/definitions.h"
#include "model/record_store.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct Installment {
    QString label; // "Down payment", "Installment <n>" or "Balance"
    QDate dueDate;
    double amount = 0;
    double paid = 0;
};

using InstallmentPlan = QList<Installment>;

// A plan never holds more monthly installments than this, whatever a form or an import says.
inline constexpr int maxInstallmentCount = 600;

// The count field as a number of installments: nearest integer (halves away from zero),
// 0 when not finite, held at maxInstallmentCount.
int installmentCountOf(double count);

std::optional<InstallmentPlan> installmentPlanOfDeal(const Record &deal, const RecordStore &store);
InstallmentPlan buildInstallmentPlan(int count, QDate start, double down, double received, double price);
// Always counted from the given date, so a plan that starts on the 31st keeps the 31st
// wherever a month has one.
QDate addMonthsClamped(QDate date, int months);
double installmentLeft(const Installment &installment);
bool isInstallmentPaid(const Installment &installment);
std::optional<Installment> firstOpenInstallment(const InstallmentPlan &plan);
TableData installmentPlanSection(const Record &deal, const RecordStore &store);
std::optional<double> overdueInstallments(const Record &deal, const RecordStore &store);
