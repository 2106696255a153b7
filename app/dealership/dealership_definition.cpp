#include "dealership/dealership_definition.h"

#include "dealership/computed_columns.h"
#include "dealership/installments.h"
#include "dealership/reminders.h"
#include "dealership/statuses.h"

using namespace Qt::StringLiterals;

namespace {
struct FieldSpec {
    const char16_t *key;
    const char16_t *label;
    FieldType type;
    bool required = false;
    bool showInList = false;
    QStringList options = {};
    const char16_t *refCollection = nullptr;
    const char16_t *hint = nullptr;
    const char16_t *defaultValue = nullptr;
};

std::vector<FieldDefinition> fieldsOf(std::initializer_list<FieldSpec> specs)
{
    std::vector<FieldDefinition> fields;
    for (const FieldSpec &s : specs) {
        FieldDefinition f;
        f.key = QString::fromUtf16(s.key);
        f.label = QString::fromUtf16(s.label);
        f.type = s.type;
        f.required = s.required;
        f.options = s.options;
        if (s.refCollection)
            f.refCollection = QString::fromUtf16(s.refCollection);
        f.showInList = s.showInList;
        if (s.hint)
            f.hint = QString::fromUtf16(s.hint);
        if (s.defaultValue)
            f.defaultValue = QString::fromUtf16(s.defaultValue);
        fields.push_back(std::move(f));
    }
    return fields;
}

constexpr bool req = true;
constexpr bool inList = true;

CollectionDefinition cars()
{
    CollectionDefinition c;
    c.key = u"cars"_s;
    c.pluralLabel = u"Stock"_s;
    c.singularLabel = u"Car"_s;
    c.icon = u"directions_car"_s;
    c.fields = fieldsOf({
        {u"title", u"Listing title", FieldType::text, req, false, {}, nullptr, u"Toyota Corolla Altis 1.6 2021"},
        {u"make", u"Make", FieldType::text, req, inList},
        {u"model", u"Model / variant", FieldType::text, req},
        {u"year", u"Model year", FieldType::number, req, inList},
        {u"color", u"Colour", FieldType::text},
        {u"reg", u"Registration number", FieldType::text, false, inList},
        {u"chassis", u"Chassis / VIN", FieldType::text},
        {u"engine", u"Engine number", FieldType::text},
        {u"mileage", u"Mileage (km)", FieldType::number},
        {u"fuel", u"Fuel", FieldType::choice, false, false,
         {u"Petrol"_s, u"Diesel"_s, u"Hybrid"_s, u"Electric"_s, u"CNG / LPG"_s}},
        {u"transmission", u"Transmission", FieldType::choice, false, false, {u"Automatic"_s, u"Manual"_s}},
        {u"source", u"Source", FieldType::choice, false, false,
         {u"Purchased"_s, u"Trade-in"_s, u"Consignment"_s, u"Imported"_s}},
        {u"seller", u"Bought from / owner", FieldType::text},
        {u"bought", u"Date in stock", FieldType::date, false, false, {}, nullptr, nullptr, u"today"},
        {u"cost", u"Purchase price", FieldType::money},
        {u"commission", u"Consignment commission", FieldType::money, false, false, {}, nullptr,
         u"For consignment cars only"},
        {u"asking", u"Asking price", FieldType::money, req, inList},
        {u"notes", u"Condition and features", FieldType::multiline},
    });
    c.titleField = u"title"_s;
    c.computedColumns = carColumns();
    c.badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(carBadge(r, s)); };
    c.showInNavigation = true;
    return c;
}

CollectionDefinition costs()
{
    CollectionDefinition c;
    c.key = u"costs"_s;
    c.pluralLabel = u"Costs"_s;
    c.singularLabel = u"Cost"_s;
    c.icon = u"build"_s;
    c.fields = fieldsOf({
        {u"car", u"Car", FieldType::ref, req, false, {}, u"cars"},
        {u"date", u"Date", FieldType::date, req, inList, {}, nullptr, nullptr, u"today"},
        {u"description", u"Description", FieldType::text, req},
        {u"category", u"Category", FieldType::choice, false, inList,
         {u"Repair"_s, u"Paint"_s, u"Parts"_s, u"Detailing"_s, u"Transfer / registration"_s, u"Inspection"_s,
          u"Transport"_s, u"Other"_s}},
        {u"amount", u"Amount", FieldType::money, req, inList},
    });
    c.titleField = u"description"_s;
    c.showInNavigation = false;
    c.parentField = u"car"_s;
    return c;
}

CollectionDefinition deals()
{
    CollectionDefinition c;
    c.key = u"deals"_s;
    c.pluralLabel = u"Deals"_s;
    c.singularLabel = u"Deal"_s;
    c.icon = u"handshake"_s;
    c.fields = fieldsOf({
        {u"car", u"Car", FieldType::ref, req, inList, {}, u"cars"},
        {u"customer", u"Customer", FieldType::ref, req, inList, {}, u"customers"},
        {u"date", u"Deal date", FieldType::date, req, false, {}, nullptr, nullptr, u"today"},
        {u"price", u"Sale price", FieldType::money, req},
        {u"token", u"Token / booking amount", FieldType::money},
        {u"payment", u"Payment", FieldType::choice, false, false, {u"Cash"_s, u"Bank lease"_s, u"Installments"_s}},
        {u"down", u"Down payment (installments)", FieldType::money},
        {u"count", u"Monthly installments", FieldType::number},
        {u"bank", u"Leasing bank", FieldType::text},
        {u"salesman", u"Salesman", FieldType::text, false, inList},
        {u"agentfee", u"Commission paid (agent / salesman)", FieldType::money},
        {u"status", u"Status", FieldType::choice, false, false, {u"Booked"_s, u"Delivered"_s, u"Cancelled"_s}},
        {u"delivered", u"Delivery date", FieldType::date},
    });
    c.numberPrefix = u"DL-"_s;
    c.computedColumns = dealColumns();
    c.detailSections = {{u"Installment plan"_s, installmentPlanSection}};
    c.badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(dealBadge(r, s)); };
    c.showInNavigation = true;
    c.parentField = u"car"_s;
    c.newestFirst = true;
    c.reminder = dealReminder;
    c.validate = validateDeal;
    return c;
}

CollectionDefinition payments()
{
    CollectionDefinition c;
    c.key = u"payments"_s;
    c.pluralLabel = u"Payments"_s;
    c.singularLabel = u"Payment"_s;
    c.icon = u"payments"_s;
    c.fields = fieldsOf({
        {u"deal", u"Deal", FieldType::ref, req, false, {}, u"deals"},
        {u"date", u"Date", FieldType::date, req, inList, {}, nullptr, nullptr, u"today"},
        {u"amount", u"Amount", FieldType::money, req, inList},
        {u"method", u"Method", FieldType::choice, false, inList,
         {u"Cash"_s, u"Bank transfer"_s, u"Pay order"_s, u"Cheque"_s, u"Bank lease release"_s}},
        {u"note", u"Note", FieldType::text},
    });
    c.numberPrefix = u"RV-"_s;
    c.showInNavigation = false;
    c.parentField = u"deal"_s;
    return c;
}

CollectionDefinition customers()
{
    CollectionDefinition c;
    c.key = u"customers"_s;
    c.pluralLabel = u"Customers"_s;
    c.singularLabel = u"Customer"_s;
    c.icon = u"person_outline"_s;
    c.fields = fieldsOf({
        {u"name", u"Name", FieldType::text, req},
        {u"phone", u"Phone", FieldType::phone, false, inList},
        {u"idno", u"ID card / passport number", FieldType::text, false, inList},
        {u"address", u"Address", FieldType::multiline},
        {u"email", u"Email", FieldType::email},
    });
    c.titleField = u"name"_s;
    c.computedColumns = customerColumns();
    c.showInNavigation = true;
    return c;
}

CollectionDefinition leads()
{
    CollectionDefinition c;
    c.key = u"leads"_s;
    c.pluralLabel = u"Leads"_s;
    c.singularLabel = u"Lead"_s;
    c.icon = u"contact_phone"_s;
    c.fields = fieldsOf({
        {u"name", u"Name", FieldType::text, req},
        {u"phone", u"Phone", FieldType::phone, req, inList},
        {u"wants", u"Looking for", FieldType::text, false, inList, {}, nullptr, u"Honda Civic 2019+, white"},
        {u"budget", u"Budget", FieldType::money},
        {u"source", u"Came from", FieldType::choice, false, false,
         {u"Walk-in"_s, u"Phone"_s, u"Facebook"_s, u"Instagram"_s, u"OLX / classifieds"_s,
          u"PakWheels / AutoTrader"_s, u"Referral"_s, u"Website"_s}},
        {u"status", u"Stage", FieldType::choice, false, false,
         {u"New"_s, u"Contacted"_s, u"Test drive"_s, u"Negotiating"_s, u"Won"_s, u"Lost"_s}},
        {u"followup", u"Next follow-up", FieldType::date},
        {u"salesman", u"Salesman", FieldType::text},
        {u"notes", u"Notes", FieldType::multiline},
    });
    c.titleField = u"name"_s;
    c.computedColumns = leadColumns();
    c.badge = [](const Record &r, const RecordStore &s) { return std::optional<BadgeSpec>(leadBadge(r, s)); };
    c.showInNavigation = true;
    c.newestFirst = true;
    c.reminder = [](const Record &r, const RecordStore &s, const ValueFormatter &f) {
        return std::optional<ReminderMessage>(leadReminder(r, s, f));
    };
    return c;
}
} // namespace

AppDefinition buildDealershipDefinition()
{
    AppDefinition d;
    d.id = u"tarnwell"_s;
    d.displayName = u"Tarnwell"_s;
    d.description = u"Stock with chassis and engine numbers, purchase and refurb costs, deals, payments, profit "
                    u"per car and a lead book with follow-ups."_s;
    d.icon = u"directions_car"_s;
    d.collections = {cars(), costs(), deals(), payments(), customers(), leads()};
    d.defaultCurrency = u"Rs"_s;
    return d;
}

const AppDefinition &dealershipDefinition()
{
    static const AppDefinition definition = buildDealershipDefinition();
    return definition;
}
