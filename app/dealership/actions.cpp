/*
 * Runs the four record actions, Add cost and Sell this car on a car and Receive payment and
 * Deliver car on a deal, and supplies the predicates that decide when each is offered. Each action
 * keeps only the record id from its context and opens a form through the screen's callbacks. Each
 * action that opens a form then fetches its record from the store again, so a deletion or change
 * made during the wait is caught rather than overwritten. Submitted values are laid over the keys
 * the action fixes itself, written to the controller's store and persisted. A receipt or delivery
 * letter is then printed only if the screen that started the action is still open.
 */
#include "dealership/actions.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "dealership/installments.h"
#include "engine/app_controller.h"
#include "model/accessors.h"
#include "model/async.h"
#include "model/logging.h"
#include "engine/record_operations.h"
#include "text/translate.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {
// The documents the actions print, by their button titles.
const QString receiptTitle = u"Receipt"_s;
const QString deliveryLetterTitle = u"Delivery letter"_s;

QString todayText()
{
    // Dates travel through Values as ISO text, the form used for every initial date below and for
    // the delivery date set by deliverCarAction.
    return isoDate(todayDate());
}

// The collection's fields in definition order, less the ones the handler sets itself.
std::vector<FieldDefinition> formFields(const AppController &controller, const QString &collection,
                                        const QStringList &leftOut)
{
    std::vector<FieldDefinition> fields;
    // Order follows the collection definition; a leftOut key that no field has is simply ignored.
    for (const FieldDefinition &field : collectionDefinitionOf(controller.definition(), collection).fields)
        if (!leftOut.contains(field.key))
            fields.push_back(field);
    return fields;
}

QString whatOf(const AppController &controller, const QString &collection)
{
    // Feeds the deleted-meanwhile message: a collection whose singular label is "Car" yields its
    // translated, lowercased form.
    return translate(collectionDefinitionOf(controller.definition(), collection).singularLabel).toLower();
}

// The record as stored now; UserError when it is gone.
Record storedRecord(const AppController &controller, const QString &collection, const QString &id)
{
    // Returned by value, so the caller holds a snapshot that later store changes do not alter; the
    // actions fetch again after each wait rather than reuse it.
    if (const Record *r = referencedRecord(controller.store(), collection, Value(id)))
        return *r;
    throw UserError(translate(u"This {what} was deleted meanwhile, so nothing was saved."_s,
                              {{u"what"_s, whatOf(controller, collection)}}));
}

// The stored deal, still in a state that takes the action.
Record dealTakingAction(const AppController &controller, const QString &id,
                        bool (*allowed)(const Record &, const RecordStore &))
{
    Record deal = storedRecord(controller, CollectionKey::deals, id);
    // The predicate is the same one the action's shownWhen uses, so a deal cancelled, paid off or
    // delivered since the screen showed the button is refused with a UserError before anything is
    // written.
    if (!allowed(deal, controller.store()))
        throw UserError(translate(u"This deal was changed meanwhile, so nothing was saved."_s));
    return deal;
}

Values withValues(Values base, const Values &submitted)
{
    // A submitted key overrides the same key in base; with base {car} and submitted {date, amount}
    // the result holds all three.
    for (const auto &[key, value] : submitted)
        base.set(key, value);
    return base;
}

// Prints the collection's document of that title for the record, when the screen that ran
// the action is still open. A failure says what was saved before it.
QCoro::Task<> printIfOpen(ActionContext context, QString collection, QString documentTitle, QString recordId,
                          QString savedText)
{
    // Skips printing both when no isOpen callback is installed and when it reports the screen
    // closed.
    if (!context.screen.isOpen || !context.screen.isOpen())
        co_return;
    const CollectionDefinition &def = collectionDefinitionOf(context.controller->definition(), collection);
    const DocumentDefinition *document = nullptr;
    // Matches the document by its title; if two documents share a title, the later one is used.
    for (const DocumentDefinition &d : def.documents)
        if (d.title == documentTitle)
            document = &d;
    // Fetched by id again because printing happens after a persist, by which time the row may have
    // changed or gone.
    const Record *record = referencedRecord(context.controller->store(), collection, Value(recordId));
    // A missing document, record or print callback only logs; the save already succeeded, so no
    // error reaches the user.
    if (!document || !record || !context.screen.print) {
        qCInfo(lcDealership).noquote() << "Nothing to print:" << documentTitle;
        co_return;
    }
    // A failure in building or printing becomes one UserError that leads with what was saved, e.g.
    // "The payment was saved. The document could not be printed: <reason>".
    std::exception_ptr failure;
    try {
        std::shared_ptr<PrintableDocument> built = document->build(*record, context.controller->store());
        co_await context.screen.print(std::move(built));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw UserError(translate(u"{saved} The document could not be printed: {reason}"_s,
                                  {{u"saved"_s, savedText}, {u"reason"_s, userFacingMessage(failure)}}));
}
} // namespace

bool canSellCar(const Record &car, const RecordStore &store)
{
    // A car can be sold only while no active deal refers to it, so a booked car loses the button.
    return !activeDealOfCar(car, store);
}

bool canReceivePayment(const Record &deal, const RecordStore &store)
{
    // Cancelled deals never take payments, and the balance must exceed 0.5, so 0.3 outstanding
    // hides the action while 0.6 shows it.
    return textValue(deal, DealField::status) != DealStatus::cancelled && dealBalance(deal, store) > 0.5;
}

bool canDeliverDeal(const Record &deal, const RecordStore &)
{
    // Only booked deals can be delivered; a delivered or cancelled one hides the action and is
    // refused by deliverCarAction.
    return textValue(deal, DealField::status) == DealStatus::booked;
}

double suggestedPaymentAmount(const Record &deal, const RecordStore &store)
{
    if (const std::optional<InstallmentPlan> plan = installmentPlanOfDeal(deal, store))
        if (const std::optional<Installment> open = firstOpenInstallment(*plan))
            return installmentLeft(*open);
    // With no installment plan, or a plan with no open installment left, the whole deal balance is
    // offered.
    return dealBalance(deal, store);
}

QCoro::Task<std::optional<Values>> showActionFormForDefinition(ActionContext context, QString title,
                                                               std::vector<FieldDefinition> fields, Values initial)
{
    // Without a form callback the action behaves as if cancelled: callers get nullopt and write
    // nothing.
    if (!context.screen.showForm) {
        qCWarning(lcDealership) << "No action form installed";
        co_return std::nullopt;
    }
    ActionFormRequest request{std::move(title), std::move(fields), u"Save"_s, std::move(initial)};
    co_return co_await context.screen.showForm(std::move(request));
}

void showDealSavedNotice(const ActionContext &context)
{
    // Shown only when a notice callback is installed; otherwise the successful save is silent.
    if (context.screen.showNotice)
        context.screen.showNotice(
            translate(u"Deal saved. Open it from Deals to take payments and print the invoice."_s));
}

QCoro::Task<> addCostAction(ActionContext context)
{
    AppController *controller = context.controller;
    // Only the id outlives the form; the context's record copy may be stale by the time it
    // returns.
    const QString carId = context.record.id;
    // Bound first: g++ 12 mishandles such temporaries inside a co_await argument.
    std::vector<FieldDefinition> fields = formFields(*controller, CollectionKey::costs, QStringList{CostField::car});
    // Prefills today's date and the "Repair" category, one of the cost collection's category
    // options.
    Values initial{{CostField::date, todayText()}, {CostField::category, QStringLiteral("Repair")}};
    const std::optional<Values> submitted = co_await showActionFormForDefinition(
        context, QStringLiteral("Refurb or other cost"), std::move(fields), std::move(initial));
    if (!submitted)
        co_return;
    // Fetched after the form, so a car deleted meanwhile raises a UserError and no cost is
    // inserted for it.
    const Record car = storedRecord(*controller, CollectionKey::cars, carId);
    // The car reference comes from the stored record and is left out of the form, so this form
    // cannot attach the cost to another car.
    insertRecord(controller->store(), CollectionKey::costs, withValues(Values{{CostField::car, car.id}}, *submitted));
    // The cost is already in the store once inserted; a persist failure propagates out of the
    // action.
    co_await persist(controller);
}

QCoro::Task<> sellCarAction(ActionContext context)
{
    AppController *controller = context.controller;
    const QString carId = context.record.id;
    // Read before the form only to prefill the asking price; it is fetched again once the form
    // returns.
    const Record shown = storedRecord(*controller, CollectionKey::cars, carId);
    std::vector<FieldDefinition> fields =
        formFields(*controller, CollectionKey::deals, QStringList{DealField::car, DealField::status});
    // Sale price starts at the car's asking price, payment at cash and the installment count at
    // 12, e.g. asking 1,250,000 prefills a price of 1,250,000.
    Values initial{{DealField::date, todayText()},
                   {DealField::price, numberValue(shown, CarField::asking)},
                   {DealField::payment, DealPayment::cash},
                   {DealField::count, 12}};
    const std::optional<Values> submitted = co_await showActionFormForDefinition(
        context, QStringLiteral("New deal"), std::move(fields), std::move(initial));
    if (!submitted)
        co_return;
    const Record car = storedRecord(*controller, CollectionKey::cars, carId);
    RecordStore &store = controller->store();
    // Car and status were left out of the form, so they are fixed here: the stored car's id and
    // status booked. The id is drawn first so the deal can be looked for in the table after the
    // save.
    Record deal(CollectionKey::deals, newRecordId(store),
                withValues(Values{{DealField::car, car.id}, {DealField::status, DealStatus::booked}}, *submitted));

    // A refusal stores nothing; a failed write keeps the deal in memory, marked for the next write.
    std::exception_ptr saveFailure;
    try {
        co_await saveRecord(controller, deal);
    } catch (...) {
        saveFailure = std::current_exception();
    }
    if (saveFailure) {
        // The deals table tells the two failures apart: when the deal is not there, the original
        // error propagates unchanged.
        if (!store.tableFor(CollectionKey::deals).contains(deal.id))
            std::rethrow_exception(saveFailure);
        throw UserError(translate(u"{reason} The deal stays on this device; no token payment was recorded."_s,
                                  {{u"reason"_s, userFacingMessage(saveFailure)}}));
    }

    // A zero, negative or empty token records no payment and skips the second persist.
    const double token = numberOf(submitted->value(DealField::token));
    if (token > 0) {
        // The deal can be removed while the save was awaited; then no payment is attached to it.
        if (!store.tableFor(CollectionKey::deals).contains(deal.id))
            throw UserError(translate(u"The deal was deleted meanwhile, so no token payment was recorded."_s));
        // The token becomes a cash payment dated as the deal, numbered with the payments
        // collection's RV- prefix.
        insertRecord(store, CollectionKey::payments,
                     Values{{PaymentField::deal, deal.id},
                            {PaymentField::date, submitted->value(DealField::date)},
                            {PaymentField::amount, token},
                            {PaymentField::method, u"Cash"_s},
                            {PaymentField::note, u"Token / booking"_s}},
                     u"RV-"_s);
        std::exception_ptr tokenFailure;
        try {
            co_await persist(controller);
        } catch (...) {
            tokenFailure = std::current_exception();
        }
        // By now both records are in the store, so the message says they stay on this device
        // rather than that nothing was saved.
        if (tokenFailure)
            throw UserError(translate(u"{reason} The deal and its token payment were recorded and stay on this "
                                      u"device."_s,
                                      {{u"reason"_s, userFacingMessage(tokenFailure)}}));
    }
    // Reached only when the deal and any token payment were saved and persisted.
    showDealSavedNotice(context);
}

QCoro::Task<> receivePaymentAction(ActionContext context)
{
    AppController *controller = context.controller;
    const QString dealId = context.record.id;
    // Checked before the form, so a deal that no longer takes payments fails at once instead of
    // after the user fills the form.
    const Record shown = dealTakingAction(*controller, dealId, canReceivePayment);
    std::vector<FieldDefinition> fields =
        formFields(*controller, CollectionKey::payments, QStringList{PaymentField::deal});
    // The amount starts at the open part of the first open installment or the balance, and the
    // method at bank transfer.
    Values initial{{PaymentField::date, todayText()},
                   {PaymentField::amount, suggestedPaymentAmount(shown, controller->store())},
                   {PaymentField::method, QStringLiteral("Bank transfer")}};
    const std::optional<Values> submitted = co_await showActionFormForDefinition(
        context, QStringLiteral("Receive payment"), std::move(fields), std::move(initial));
    if (!submitted)
        co_return;
    // Rechecked after the form, since the deal may have been cancelled, paid off or deleted while
    // it was open.
    const Record deal = dealTakingAction(*controller, dealId, canReceivePayment);
    // The inserted record is kept for its id, which the receipt lookup needs.
    const Record payment = insertRecord(controller->store(), CollectionKey::payments,
                                        withValues(Values{{PaymentField::deal, deal.id}}, *submitted), u"RV-"_s);
    // Persisting comes before printing; a persist failure propagates and no receipt is printed.
    co_await persist(controller);
    QString saved = translate(QStringLiteral("The payment was saved."));
    co_await printIfOpen(context, CollectionKey::payments, receiptTitle, payment.id, std::move(saved));
}

QCoro::Task<> deliverCarAction(ActionContext context)
{
    AppController *controller = context.controller;
    // No form is shown, so one fetch and check right before the change is enough.
    Record deal = dealTakingAction(*controller, context.record.id, canDeliverDeal);
    deal.set(DealField::status, DealStatus::delivered);
    deal.set(DealField::delivered, todayText());
    // putRecord stores the modified copy in place of the row fetched above.
    controller->store().putRecord(deal);
    co_await persist(controller);
    QString saved = translate(QStringLiteral("The car was marked delivered."));
    // The title must equal the deals collection's "Delivery letter" document for a print to
    // happen.
    co_await printIfOpen(context, CollectionKey::deals, deliveryLetterTitle, deal.id, std::move(saved));
}

std::vector<ActionDefinition> carActions()
{
    // Add cost has no shownWhen, so it is offered on every car.
    return {
        {.label = u"Add cost"_s, .icon = u"build"_s, .run = addCostAction},
        {.label = u"Sell this car"_s, .icon = u"sell"_s, .run = sellCarAction, .shownWhen = canSellCar},
    };
}

std::vector<ActionDefinition> dealActions()
{
    // Both are gated by predicates that the actions recheck against the stored deal.
    return {
        {.label = u"Receive payment"_s, .icon = u"payments"_s, .run = receivePaymentAction,
         .shownWhen = canReceivePayment},
        {.label = u"Deliver car"_s, .icon = u"key"_s, .run = deliverCarAction, .shownWhen = canDeliverDeal},
    };
}
