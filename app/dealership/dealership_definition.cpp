/*
 * Assembles the dealership app definition: six collections with their fields, labels, list
 * visibility, numbering, computed columns, actions, documents, badges and reminders. It also adds
 * the dashboard tiles and lists, the reports and the sample data. Collections link through ref
 * fields and parentField, with costs and deals under a car and payments under a deal. Several
 * literals here must match those the actions use: document titles, number prefixes and choice
 * options given as initial values. dealershipDefinition builds the whole definition once and
 * returns that single instance.
 */
#include "dealership/dealership_definition.h"

#include "dealership/actions.h"
#include "dealership/computed_columns.h"
#include "dealership/dashboard.h"
#include "dealership/dealership_documents.h"
#include "dealership/dealership_keys.h"
#include "dealership/installments.h"
#include "dealership/reminders.h"
#include "dealership/reports.h"
#include "dealership/sample_data.h"
#include "dealership/statuses.h"

using namespace Qt::StringLiterals;

namespace {
// The default the store fills in with the day the record is made.
const QString today = u"today"_s;

// Adapts a builder that returns a PrintableDocument by value into the shared-pointer builder a
// DocumentDefinition holds; printIfOpen calls build to get the document it prints.
DocumentDefinition document(const QString &title, PrintableDocument (*build)(const Record &, const RecordStore &))
{
    return {title, [build](const Record &r, const RecordStore &s) { return std::make_shared<PrintableDocument>(build(r, s)); }};
}

// Cars: source decides profit and stock value, since consignment cars earn their commission and
// are never valued. Asking price prefills a deal's sale price, and the in-stock date, defaulting
// to today, drives days in stock and slow stock.
CollectionDefinition cars()
{
    // Title, make, model, year and asking price are required; the spec sheet is the car's only
    // document and the badge comes from carBadge.
    return {
        .key = CollectionKey::cars,
        .pluralLabel = u"Stock"_s,
        .singularLabel = u"Car"_s,
        .icon = u"directions_car"_s,
        .fields =
            {
                {.key = CarField::title,
                 .label = u"Listing title"_s,
                 .type = FieldType::text,
                 .required = true,
                 .hint = u"Toyota Corolla Altis 1.6 2021"_s},
                {.key = CarField::make,
                 .label = u"Make"_s,
                 .type = FieldType::text,
                 .required = true,
                 .showInList = true},
                {.key = CarField::model, .label = u"Model / variant"_s, .type = FieldType::text, .required = true},
                {.key = CarField::year,
                 .label = u"Model year"_s,
                 .type = FieldType::number,
                 .required = true,
                 .showInList = true},
                {.key = CarField::color, .label = u"Colour"_s, .type = FieldType::text},
                {.key = CarField::reg, .label = u"Registration number"_s, .type = FieldType::text, .showInList = true},
                {.key = CarField::chassis, .label = u"Chassis / VIN"_s, .type = FieldType::text},
                {.key = CarField::engine, .label = u"Engine number"_s, .type = FieldType::text},
                {.key = CarField::mileage, .label = u"Mileage (km)"_s, .type = FieldType::number},
                {.key = CarField::fuel,
                 .label = u"Fuel"_s,
                 .type = FieldType::choice,
                 .options = {u"Petrol"_s, u"Diesel"_s, u"Hybrid"_s, u"Electric"_s, u"CNG / LPG"_s}},
                {.key = CarField::transmission,
                 .label = u"Transmission"_s,
                 .type = FieldType::choice,
                 .options = {u"Automatic"_s, u"Manual"_s}},
                {.key = CarField::source,
                 .label = u"Source"_s,
                 .type = FieldType::choice,
                 .options = {CarSource::purchased, CarSource::tradeIn, CarSource::consignment, CarSource::imported}},
                {.key = CarField::seller, .label = u"Bought from / owner"_s, .type = FieldType::text},
                {.key = CarField::bought, .label = u"Date in stock"_s, .type = FieldType::date, .defaultValue = today},
                {.key = CarField::cost, .label = u"Purchase price"_s, .type = FieldType::money},
                {.key = CarField::commission,
                 .label = u"Consignment commission"_s,
                 .type = FieldType::money,
                 .hint = u"For consignment cars only"_s},
                {.key = CarField::asking,
                 .label = u"Asking price"_s,
                 .type = FieldType::money,
                 .required = true,
                 .showInList = true},
                {.key = CarField::notes, .label = u"Condition and features"_s, .type = FieldType::multiline},
            },
        .titleField = CarField::title,
        .computedColumns = carColumns(),
        .actions = carActions(),
        .documents = {document(u"Car spec sheet"_s, buildCarSpecSheet)},
        .badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(carBadge(r, s)); },
        .showInNavigation = true,
    };
}

// Costs live under a car through parentField and are hidden from navigation; Add cost leaves the
// car field out and fills it from the car it runs on.
CollectionDefinition costs()
{
    // Category options include "Repair", which Add cost prefills, and the date defaults to today.
    return {
        .key = CollectionKey::costs,
        .pluralLabel = u"Costs"_s,
        .singularLabel = u"Cost"_s,
        .icon = u"build"_s,
        .fields =
            {
                {.key = CostField::car,
                 .label = u"Car"_s,
                 .type = FieldType::ref,
                 .required = true,
                 .refCollection = CollectionKey::cars},
                {.key = CostField::date,
                 .label = u"Date"_s,
                 .type = FieldType::date,
                 .required = true,
                 .showInList = true,
                 .defaultValue = today},
                {.key = CostField::description, .label = u"Description"_s, .type = FieldType::text, .required = true},
                {.key = CostField::category,
                 .label = u"Category"_s,
                 .type = FieldType::choice,
                 .options = {u"Repair"_s, u"Paint"_s, u"Parts"_s, u"Detailing"_s, u"Transfer / registration"_s,
                             u"Inspection"_s, u"Transport"_s, u"Other"_s},
                 .showInList = true},
                {.key = CostField::amount,
                 .label = u"Amount"_s,
                 .type = FieldType::money,
                 .required = true,
                 .showInList = true},
            },
        .titleField = CostField::description,
        .showInNavigation = false,
        .parentField = CostField::car,
    };
}

// Deals: the status options booked, delivered and cancelled decide which deal actions show. Sell
// this car leaves car and status out of its form and sets them itself, and turns a token amount
// into a payment. Deliver car fills the delivery date.
CollectionDefinition deals()
{
    // Numbered with the DL- prefix and listed newest first; the "Delivery letter" title must stay
    // equal to the one deliverCarAction prints, and validateDeal and dealReminder supply
    // validation and reminders.
    return {
        .key = CollectionKey::deals,
        .pluralLabel = u"Deals"_s,
        .singularLabel = u"Deal"_s,
        .icon = u"handshake"_s,
        .fields =
            {
                {.key = DealField::car,
                 .label = u"Car"_s,
                 .type = FieldType::ref,
                 .required = true,
                 .refCollection = CollectionKey::cars,
                 .showInList = true},
                {.key = DealField::customer,
                 .label = u"Customer"_s,
                 .type = FieldType::ref,
                 .required = true,
                 .refCollection = CollectionKey::customers,
                 .showInList = true},
                {.key = DealField::date,
                 .label = u"Deal date"_s,
                 .type = FieldType::date,
                 .required = true,
                 .defaultValue = today},
                {.key = DealField::price, .label = u"Sale price"_s, .type = FieldType::money, .required = true},
                {.key = DealField::token, .label = u"Token / booking amount"_s, .type = FieldType::money},
                {.key = DealField::payment,
                 .label = u"Payment"_s,
                 .type = FieldType::choice,
                 .options = {DealPayment::cash, DealPayment::bankLease, DealPayment::installments}},
                {.key = DealField::down, .label = u"Down payment (installments)"_s, .type = FieldType::money},
                {.key = DealField::count, .label = u"Monthly installments"_s, .type = FieldType::number},
                {.key = DealField::bank, .label = u"Leasing bank"_s, .type = FieldType::text},
                {.key = DealField::salesman, .label = u"Salesman"_s, .type = FieldType::text, .showInList = true},
                {.key = DealField::agentFee,
                 .label = u"Commission paid (agent / salesman)"_s,
                 .type = FieldType::money},
                {.key = DealField::status,
                 .label = u"Status"_s,
                 .type = FieldType::choice,
                 .options = {DealStatus::booked, DealStatus::delivered, DealStatus::cancelled}},
                {.key = DealField::delivered, .label = u"Delivery date"_s, .type = FieldType::date},
            },
        .numberPrefix = u"DL-"_s,
        .computedColumns = dealColumns(),
        .detailSections = {{.title = u"Installment plan"_s, .build = installmentPlanSection}},
        .actions = dealActions(),
        .documents = {document(u"Sale invoice"_s, buildSaleInvoice), document(u"Delivery letter"_s, buildDeliveryLetter)},
        .badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(dealBadge(r, s)); },
        .showInNavigation = true,
        .parentField = DealField::car,
        .newestFirst = true,
        .reminder = dealReminder,
        .validate = validateDeal,
    };
}

// Payments live under a deal and are hidden from navigation; RV- must match the prefix the actions
// pass to insertRecord, and "Receipt" must match the title receivePaymentAction prints.
CollectionDefinition payments()
{
    // Method options include "Cash" and "Bank transfer", the values the token payment and the
    // payment form use.
    return {
        .key = CollectionKey::payments,
        .pluralLabel = u"Payments"_s,
        .singularLabel = u"Payment"_s,
        .icon = u"payments"_s,
        .fields =
            {
                {.key = PaymentField::deal,
                 .label = u"Deal"_s,
                 .type = FieldType::ref,
                 .required = true,
                 .refCollection = CollectionKey::deals},
                {.key = PaymentField::date,
                 .label = u"Date"_s,
                 .type = FieldType::date,
                 .required = true,
                 .showInList = true,
                 .defaultValue = today},
                {.key = PaymentField::amount,
                 .label = u"Amount"_s,
                 .type = FieldType::money,
                 .required = true,
                 .showInList = true},
                {.key = PaymentField::method,
                 .label = u"Method"_s,
                 .type = FieldType::choice,
                 .options = {u"Cash"_s, u"Bank transfer"_s, u"Pay order"_s, u"Cheque"_s, u"Bank lease release"_s},
                 .showInList = true},
                {.key = PaymentField::note, .label = u"Note"_s, .type = FieldType::text},
            },
        .numberPrefix = u"RV-"_s,
        .documents = {document(u"Receipt"_s, buildPaymentReceipt)},
        .showInNavigation = false,
        .parentField = PaymentField::deal,
    };
}

// Customers are titled by name and carry the cars-bought column.
CollectionDefinition customers()
{
    return {
        .key = CollectionKey::customers,
        .pluralLabel = u"Customers"_s,
        .singularLabel = u"Customer"_s,
        .icon = u"person_outline"_s,
        .fields =
            {
                {.key = CustomerField::name, .label = u"Name"_s, .type = FieldType::text, .required = true},
                {.key = CustomerField::phone, .label = u"Phone"_s, .type = FieldType::phone, .showInList = true},
                {.key = CustomerField::idNo,
                 .label = u"ID card / passport number"_s,
                 .type = FieldType::text,
                 .showInList = true},
                {.key = CustomerField::address, .label = u"Address"_s, .type = FieldType::multiline},
                {.key = CustomerField::email, .label = u"Email"_s, .type = FieldType::email},
            },
        .titleField = CustomerField::name,
        .computedColumns = customerColumns(),
        .showInNavigation = true,
    };
}

// Leads: the stages won and lost end follow-ups, and a next follow-up date of today or earlier
// puts an open lead on the dashboard list.
CollectionDefinition leads()
{
    // Listed newest first, with the badge from leadBadge and the matching-cars column.
    return {
        .key = CollectionKey::leads,
        .pluralLabel = u"Leads"_s,
        .singularLabel = u"Lead"_s,
        .icon = u"contact_phone"_s,
        .fields =
            {
                {.key = LeadField::name, .label = u"Name"_s, .type = FieldType::text, .required = true},
                {.key = LeadField::phone,
                 .label = u"Phone"_s,
                 .type = FieldType::phone,
                 .required = true,
                 .showInList = true},
                {.key = LeadField::wants,
                 .label = u"Looking for"_s,
                 .type = FieldType::text,
                 .showInList = true,
                 .hint = u"Honda Civic 2019+, white"_s},
                {.key = LeadField::budget, .label = u"Budget"_s, .type = FieldType::money},
                {.key = LeadField::source,
                 .label = u"Came from"_s,
                 .type = FieldType::choice,
                 .options = {u"Walk-in"_s, u"Phone"_s, u"Facebook"_s, u"Instagram"_s, u"OLX / classifieds"_s,
                             u"PakWheels / AutoTrader"_s, u"Referral"_s, u"Website"_s}},
                {.key = LeadField::status,
                 .label = u"Stage"_s,
                 .type = FieldType::choice,
                 .options = {LeadStage::newLead, LeadStage::contacted, LeadStage::testDrive, LeadStage::negotiating,
                             LeadStage::won, LeadStage::lost}},
                {.key = LeadField::followUp, .label = u"Next follow-up"_s, .type = FieldType::date},
                {.key = LeadField::salesman, .label = u"Salesman"_s, .type = FieldType::text},
                {.key = LeadField::notes, .label = u"Notes"_s, .type = FieldType::multiline},
            },
        .titleField = LeadField::name,
        .computedColumns = leadColumns(),
        .badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(leadBadge(r, s)); },
        .showInNavigation = true,
        .newestFirst = true,
        .reminder =
            [](const Record &r, const RecordStore &s, const ValueFormatter &f) {
                // Adapts leadReminder to the reminder signature the definition holds, as the badge
                // lambdas do for badges.
                return std::optional<ReminderMessage>(leadReminder(r, s, f));
            },
    };
}
} // namespace

// Collections are listed in this fixed order, and money values default to the Rs currency.
AppDefinition buildDealershipDefinition()
{
    return {
        .id = u"tarnwell"_s,
        .displayName = u"Tarnwell"_s,
        .description = u"Stock with chassis and engine numbers, purchase and refurb costs, deals, payments, profit "
                       u"per car and a lead book with follow-ups."_s,
        .icon = u"directions_car"_s,
        .collections = {cars(), costs(), deals(), payments(), customers(), leads()},
        .dashboardTiles = dealershipTiles(),
        .dashboardLists = dealershipLists(),
        .reports = dealershipReports(),
        .sampleData = loadSampleData,
        .defaultCurrency = u"Rs"_s,
    };
}

// Callers share one definition object, so references into its collections and documents stay valid
// for the program's life.
const AppDefinition &dealershipDefinition()
{
    // Built on the first call; a function-local static is initialised once even when first reached
    // from several threads, and every call returns the same object.
    static const AppDefinition definition = buildDealershipDefinition();
    return definition;
}
