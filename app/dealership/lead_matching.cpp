/*
 * Decides which on-hand cars fit a lead and lists them. isMatchingCar tests one car: it must be on
 * hand, the lead's lowercased wants text must contain the car's lowercased make or the first word
 * of its model, and the asking price must pass withinBudget. matchingCarsInStock answers for all
 * cars at once through the store's derived lead-match index, gathering candidate positions by key
 * and then filtering them by budget. carsBoughtColumn reads a customer's active deal count from
 * the same derived index.
 */
#include "dealership/lead_matching.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_index.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// A budget of 0 means no limit; otherwise the asking price may exceed the budget by up to a tenth,
// so a budget of 6,000,000 accepts asking prices up to 6,600,000.
bool withinBudget(double asking, double budget)
{
    return budget == 0 || asking <= budget * 1.1;
}

// The whole text comes back when it has no space, so a one-word model is its own first word; a
// leading space gives an empty word.
QString firstWord(const QString &text)
{
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}
} // namespace

bool isMatchingCar(const Record &car, const Record &lead, const RecordStore &store)
{
    if (!isCarOnHand(car, store))
        return false;
    const QString wants = textValue(lead, LeadField::wants).toLower();
    if (wants.isEmpty())
        return false;
    // An empty make or first word is contained in any text, so such a car matches every lead.
    if (!wants.contains(textValue(car, CarField::make).toLower())
        && !wants.contains(firstWord(textValue(car, CarField::model).toLower())))
        return false;
    return withinBudget(numberValue(car, CarField::asking), numberValue(lead, LeadField::budget));
}

QString matchingCarsInStock(const Record &lead, const RecordStore &store)
{
    const QString wants = textValue(lead, LeadField::wants).toLower();
    if (wants.isEmpty())
        return u"None"_s;
    const double budget = numberValue(lead, LeadField::budget);
    const LeadMatchIndex &ix = DerivedIndex::of(store).leadMatch();

    // Cars that match any wants text start the list; positions from keys are appended after them
    // and may repeat, hence the sort and unique below.
    std::vector<int> hits = ix.matchAnything;
    auto take = [&](const std::vector<int> &positions) { hits.insert(hits.end(), positions.begin(), positions.end()); };
    // Either test each distinct key against the wants text, or look up each piece of the
    // wants text as a key, whichever is less work; neither grows with the number of cars.
    const qsizetype n = wants.size();
    // No key longer than the wants text can be contained in it, so pieces are taken only up to
    // this length.
    const qsizetype longest = std::min(n, ix.longestKey);
    // With wants of 20 characters and a longest key of 8, keys are scanned while there are at most
    // 160 of them, otherwise the pieces are looked up.
    if (ix.positionsByKey.size() <= n * longest) {
        for (auto it = ix.positionsByKey.cbegin(); it != ix.positionsByKey.cend(); ++it)
            if (wants.contains(it.key()))
                take(it.value());
    } else {
        // A piece that occurs twice in the wants text would otherwise add its positions twice.
        QSet<QString> seen;
        for (qsizetype from = 0; from < n; ++from)
            for (qsizetype len = 1; len <= longest && from + len <= n; ++len) {
                const QString piece = wants.mid(from, len);
                const auto it = ix.positionsByKey.constFind(piece);
                if (it != ix.positionsByKey.cend() && !seen.contains(piece)) {
                    seen.insert(piece);
                    take(it.value());
                }
            }
    }
    // Sorting restores table order for the titles, and unique drops cars reached through both
    // their make and their model key.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());

    QStringList titles;
    for (int at : hits) {
        const LeadMatchCar &c = ix.cars[size_t(at)];
        if (withinBudget(c.asking, budget))
            titles.append(c.title);
    }
    return titles.isEmpty() ? u"None"_s : titles.join(u", "_s);
}

qint64 carsBoughtColumn(const Record &customer, const RecordStore &store)
{
    return DerivedIndex::of(store).activeDealCountOfCustomer(customer);
}
