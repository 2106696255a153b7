/*
 * Tests the lead stage badge and the matching of a lead's wants text and budget against cars still
 * in stock. Cars are stored through the car helper, while leads are built as standalone records
 * that never enter the store. The matching tests compare matchingCarsInStock, which joins matching
 * titles with ", " or gives "None", against isMatchingCar applied car by car.
 */
#include "dealership/colours.h"
#include "dealership/derived_values.h"
#include "dealership/lead_matching.h"
#include "dealership/statuses.h"
#include "dealership_fixture.h"

#include <QStringList>

// Cars go into the fixture's store; leads stay outside it because only the cars and deals are
// looked up.
class Leads : public DealershipTest {
protected:
    Record car(const QString &id, const QString &make, const QString &model, double asking, const QString &title)
    {
        return put(u"cars"_s, id,
                   {{u"title"_s, title}, {u"make"_s, make}, {u"model"_s, model}, {u"asking"_s, asking}});
    }
    static Record lead(const QString &wants, double budget)
    {
        return Record(u"leads"_s, u"l"_s, {{u"wants"_s, wants}, {u"budget"_s, budget}});
    }
};

TEST_F(Leads, Badge)
{
    using namespace DealershipColour;
    struct Case {
        const char16_t *stage;
        std::optional<int> followupDaysAgo;
        BadgeSpec badge;
    };
    // Won and Lost keep their own colours whatever the follow-up date; a follow-up today or
    // earlier turns any other stage red, and a follow-up still ahead keeps the stage name in blue.
    const Case cases[] = {
        {u"Won", 3, {u"Won"_s, green}},
        {u"Lost", 0, {u"Lost"_s, grey}},
        {u"Contacted", 0, {u"Follow up today"_s, red}},
        {u"New", 10, {u"Follow up today"_s, red}},
        {u"Negotiating", -1, {u"Negotiating"_s, blue}},
        {u"", {}, {QString(), blue}},
    };
    for (const Case &c : cases) {
        Record l(u"leads"_s, u"l"_s, {{u"status"_s, QString::fromUtf16(c.stage)}});
        if (c.followupDaysAgo)
            l.set(u"followup"_s, daysAgo(*c.followupDaysAgo));
        EXPECT_EQ(leadBadge(l, store), c.badge) << QString::fromUtf16(c.stage).toStdString();
    }
}

TEST_F(Leads, MatchingByMakeModelWordAndBudget)
{
    // Budget 1,000,000 accepts 1,100,000 (ten percent over) but not 1,100,001.
    car(u"c1"_s, u"Honda"_s, u"City"_s, 1100000, u"Honda at the limit"_s);
    car(u"c2"_s, u"Honda"_s, u"Accord"_s, 1100001, u"Honda over the limit"_s);
    // This car matches by its model's first word found in the wants text, not by its make.
    car(u"c3"_s, u"Toyota"_s, u"Civic X"_s, 900000, u"Toyota by model"_s);
    car(u"c4"_s, u"Suzuki"_s, u"Alto"_s, 500000, u"No match"_s);
    car(u"c5"_s, u"Honda"_s, u"Civic"_s, 800000, u"Sold Honda"_s);
    // A car tied to a delivered or booked deal is out of stock, while one tied only to a cancelled
    // deal stays listed.
    put(u"deals"_s, u"d5"_s, {{u"car"_s, u"c5"_s}, {u"status"_s, u"Delivered"_s}});
    car(u"c6"_s, u"Honda"_s, u"Civic"_s, 800000, u"Booked Honda"_s);
    put(u"deals"_s, u"d6"_s, {{u"car"_s, u"c6"_s}, {u"status"_s, u"Booked"_s}});
    car(u"c7"_s, u"Honda"_s, u"Civic"_s, 800000, u"Honda after cancel"_s);
    put(u"deals"_s, u"d7"_s, {{u"car"_s, u"c7"_s}, {u"status"_s, u"Cancelled"_s}});

    // Words are matched without regard to case, so "HONDA" in the wants finds make "Honda".
    const Record civic = lead(u"White HONDA civic"_s, 1000000);
    EXPECT_EQ(matchingCarsInStock(civic, store), u"Honda at the limit, Toyota by model, Honda after cancel"_s);
    EXPECT_TRUE(isMatchingCar(*store.findTable(u"cars"_s)->find(u"c1"_s), civic, store));
    EXPECT_FALSE(isMatchingCar(*store.findTable(u"cars"_s)->find(u"c2"_s), civic, store));
    EXPECT_FALSE(isMatchingCar(*store.findTable(u"cars"_s)->find(u"c5"_s), civic, store));

    // A budget of 0 drops the price limit entirely.
    EXPECT_EQ(matchingCarsInStock(lead(u"honda"_s, 0), store),
              u"Honda at the limit, Honda over the limit, Honda after cancel"_s)
        << "no budget accepts any price";
    // An empty wants text matches nothing at all.
    EXPECT_EQ(matchingCarsInStock(lead(QString(), 0), store), u"None"_s);
    EXPECT_EQ(matchingCarsInStock(lead(u"kia"_s, 0), store), u"None"_s);
}

TEST_F(Leads, EmptyMakeOrLeadingSpaceModelMatchesEveryLead)
{
    car(u"c1"_s, QString(), u"Anything"_s, 100, u"No make"_s);
    car(u"c2"_s, u"Zastava"_s, u" Yugo"_s, 100, u"Spaced model"_s);
    car(u"c3"_s, u"Zastava"_s, u"Yugo"_s, 100, u"Plain"_s);
    // An empty make, or a model whose first word is empty because of a leading blank, matches any
    // non-empty wants text, while the plain "Yugo" model does not match "x".
    EXPECT_EQ(matchingCarsInStock(lead(u"x"_s, 0), store), u"No make, Spaced model"_s);
    EXPECT_EQ(matchingCarsInStock(lead(u"x"_s, 50), store), u"None"_s) << "the budget still applies";
    EXPECT_EQ(matchingCarsInStock(lead(QString(), 0), store), u"None"_s);
}

// The indexed matching against the plain per-car rule, on stores that drive it both by
// testing every key and by looking up pieces of the wants text.
TEST_F(Leads, IndexedMatchingEqualsPlainRule)
{
    // 3 makes give few distinct keys and 400 give many, so both lookup paths of the indexed
    // matching are exercised.
    for (int makes : {3, 400}) {
        SCOPED_TRACE(makes);
        store.reset();
        for (int i = 0; i < 600; ++i) {
            // Every 17th car has no make and every 13th a spaced model, both of which match any
            // wants text; every 5th car is booked and must be skipped.
            const QString make = i % 17 == 0 ? QString() : u"mk%1"_s.arg(i % makes);
            const QString model = i % 13 == 0 ? u" spaced"_s : u"md%1 extra"_s.arg(i % 7);
            car(u"c%1"_s.arg(i), make, model, 1000 + (i % 10) * 100, u"T%1"_s.arg(i));
            if (i % 5 == 0)
                put(u"deals"_s, u"d%1"_s.arg(i), {{u"car"_s, u"c%1"_s.arg(i)}, {u"status"_s, u"Booked"_s}});
        }
        // Run-together make keys with no spaces probe matching by pieces of the text, not by whole
        // words alone.
        const QStringList wantsList{u"MK1 or md3"_s, u"mk12"_s, u"md6 extra mk399"_s, u"zz"_s,
                                    u"mk1mk2mk3mk4mk5mk6mk7mk8mk9mk10mk11mk12mk13mk14mk15mk16mk17 md0"_s};
        for (const QString &wants : wantsList)
            for (double budget : {0.0, 1000.0, 1500.0}) {
                const Record l = lead(wants, budget);
                QStringList plain;
                for (const Record &c : *store.findTable(u"cars"_s))
                    if (isMatchingCar(c, l, store))
                        plain.append(textValue(c, u"title"));
                // The plain list follows the cars table's order, so this also checks that the
                // indexed result keeps that order.
                EXPECT_EQ(matchingCarsInStock(l, store), plain.isEmpty() ? u"None"_s : plain.join(u", "_s))
                    << wants.toStdString() << " " << budget;
            }
    }
}
