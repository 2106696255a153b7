/*
 * Builds the phone number and English text of reminders for deals and leads. dealReminder gives
 * nothing for an inactive deal, for a customer reference that resolves to no record, or for a
 * settled balance; otherwise it addresses the customer's phone with the balance formatted by the
 * formatter. leadReminder always gives a message for the lead's phone and does not use the
 * formatter.
 */
#include "dealership/reminders.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

std::optional<ReminderMessage> dealReminder(const Record &deal, const RecordStore &store,
                                            const ValueFormatter &formatter)
{
    // A cancelled deal owes nothing, whatever its price and payments say.
    if (!isActiveDeal(deal))
        return std::nullopt;
    const Record *customer = referencedRecord(store, CollectionKey::customers, deal.value(DealField::customer));
    if (!customer)
        return std::nullopt;
    const double balance = dealBalance(deal, store);
    // Balances under half a unit count as settled, so a rounding remainder such as 0.3 sends no
    // reminder.
    if (balance < 0.5)
        return std::nullopt;
    // The car is optional: its pointer goes to carDisplayName even when the reference resolves to
    // no record.
    const Record *car = referencedRecord(store, CollectionKey::cars, deal.value(DealField::car));
    const QString text = u"Dear "_s + textValue(*customer, CustomerField::name) + u", the balance for your "_s
                         + carDisplayName(car) + u" (deal "_s + textValue(deal, DealField::number) + u") is "_s
                         + formatMoney(formatter, balance) + u". Thank you, "_s + businessName(store) + u"."_s;
    return ReminderMessage{textValue(*customer, CustomerField::phone), text};
}

ReminderMessage leadReminder(const Record &lead, const RecordStore &store, const ValueFormatter &)
{
    // The lead's wants text is quoted as entered, so the message repeats whatever the lead asked
    // for.
    const QString text = u"Hello "_s + textValue(lead, LeadField::name) + u", this is "_s + businessName(store)
                         + u". We have cars matching what you are looking for ("_s + textValue(lead, LeadField::wants)
                         + u"). When would you like to come for a test drive?"_s;
    return ReminderMessage{textValue(lead, LeadField::phone), text};
}
