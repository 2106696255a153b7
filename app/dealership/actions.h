#pragma once

// The dealership's record actions: "Add cost" and "Sell this car" on a car, "Receive
// payment" and "Deliver car" on a deal. Each looks its record up again by id after every
// wait (the form, a save), so a record deleted or changed meanwhile (by a sync) is never
// brought back from the copy the screen had.

#include "model/definitions.h"

#include <QCoroTask>

#include <optional>
#include <vector>

bool canSellCar(const Record &car, const RecordStore &store);
bool canReceivePayment(const Record &deal, const RecordStore &store);
bool canDeliverDeal(const Record &deal, const RecordStore &store);

// What "Receive payment" offers: the open part of the first open installment of a plan,
// else the deal's balance.
double suggestedPaymentAmount(const Record &deal, const RecordStore &store);

QCoro::Task<> addCostAction(ActionContext context);
QCoro::Task<> sellCarAction(ActionContext context);
QCoro::Task<> receivePaymentAction(ActionContext context);
QCoro::Task<> deliverCarAction(ActionContext context);

// Opens an action form with the save label "Save"; nothing when cancelled.
QCoro::Task<std::optional<Values>> showActionFormForDefinition(ActionContext context, QString title,
                                                               std::vector<FieldDefinition> fields, Values initial);
void showDealSavedNotice(const ActionContext &context);

std::vector<ActionDefinition> carActions();
std::vector<ActionDefinition> dealActions();
