/*
 * Chooses the label and colour of the badges of cars, deals and leads from their status fields and
 * derived values, and checks that a car is held by no more than one active deal. Each badge
 * function tests its states in a fixed order and ends with a default.
 */
#include "dealership/statuses.h"

#include "dealership/colours.h"
#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"
#include "text/translate.h"

using namespace Qt::StringLiterals;

BadgeSpec carBadge(const Record &car, const RecordStore &store)
{
    const QString status = carStatus(car, store);
    if (status == CarState::sold)
        return {CarState::sold, DealershipColour::blue};
    if (status == CarState::booked)
        return {CarState::booked, DealershipColour::orange};
    // On hand and unbooked: green up to 60 days, then red with the count, so 61 days gives "61
    // days in stock".
    const qint64 days = daysInStock(car);
    if (days <= 60)
        return {u"Available"_s, DealershipColour::green};
    // Already translated with its number; the badge's own translation leaves it as it is.
    return {translate(u"{n} days in stock"_s, {{u"n"_s, QString::number(days)}}), DealershipColour::red};
}

BadgeSpec dealBadge(const Record &deal, const RecordStore &store)
{
    const QString status = textValue(deal, DealField::status);
    // A delivered deal with more than half a unit still owed shows orange.
    if (status == DealStatus::delivered)
        return dealBalance(deal, store) > 0.5 ? BadgeSpec{u"Delivered, balance due"_s, DealershipColour::orange}
                                              : BadgeSpec{DealStatus::delivered, DealershipColour::green};
    if (status == DealStatus::cancelled)
        return {DealStatus::cancelled, DealershipColour::grey};
    // Any other status, empty included, shows as booked.
    return {DealStatus::booked, DealershipColour::blue};
}

BadgeSpec leadBadge(const Record &lead, const RecordStore &)
{
    const QString stage = textValue(lead, LeadField::status);
    if (stage == LeadStage::won)
        return {LeadStage::won, DealershipColour::green};
    if (stage == LeadStage::lost)
        return {LeadStage::lost, DealershipColour::grey};
    const std::optional<QDate> followup = dateValue(lead, LeadField::followUp);
    // Due today or overdue shows red; won and lost are tested first, so closed leads never show
    // it.
    if (followup && *followup <= todayDate())
        return {u"Follow up today"_s, DealershipColour::red};
    // Otherwise the stage itself is the label, even when it is empty.
    return {stage, DealershipColour::blue};
}

std::optional<QString> validateDeal(const Record &deal, const RecordStore &store)
{
    // An inactive deal holds no car, so it never conflicts.
    if (!isActiveDeal(deal))
        return std::nullopt;
    // The deal's own stored copy is skipped by id, so an edit never conflicts with itself.
    for (const Record *other : DerivedIndex::of(store).activeDealsOfCar(textValue(deal, DealField::car)))
        if (other->id != deal.id)
            return u"This car already has a deal ("_s + textValue(*other, DealField::number) + u"). Cancel it first."_s;
    return std::nullopt;
}
