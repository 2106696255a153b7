/*
 * Checks the dealership app definition: that one shared instance is returned, which collections
 * exist and in what order, and which of them appear in navigation. For each collection it checks
 * the filter field, title field, number prefix, parent, sort order and list row, then selected
 * field settings and the values newRecord fills in. The helpers in the anonymous namespace reduce
 * a definition to string lists, so a whole list can be compared in one expectation and its order
 * is checked along with its contents.
 */
#include "dealership/dealership_definition.h"
#include "dealership_fixture.h"

#include <QStringList>

namespace {
// Walks collections in definition order, so the expected list fixes the navigation order as well
// as membership; any collection with showInNavigation false is left out.
QStringList navigationLabels(const AppDefinition &d)
{
    QStringList out;
    for (const CollectionDefinition &c : d.collections)
        if (c.showInNavigation)
            out.append(c.pluralLabel);
    return out;
}

// Scans fields in order and returns the key of the first choice-typed one, or an empty string if
// there is none; the test treats that field as the collection's filter, and customers expects the
// empty result.
QString firstChoiceField(const CollectionDefinition &c)
{
    for (const FieldDefinition &f : c.fields)
        if (f.type == FieldType::choice)
            return f.key;
    return {};
}

// Both loops run in turn, so in every expected row the field keys come first and the computed
// column labels come after them, for example "Expected profit" last for cars and "Balance" last
// for deals.
QStringList listRowParts(const CollectionDefinition &c)
{
    QStringList out;
    for (const FieldDefinition &f : c.fields)
        if (f.showInList)
            out.append(f.key);
    for (const ComputedColumnDefinition &col : c.computedColumns)
        if (col.showInList)
            out.append(col.label);
    return out;
}
} // namespace

TEST(DealershipDefinition, IsBuiltOnceAndShared)
{
    const AppDefinition &d = dealershipDefinition();
    // Compares addresses rather than contents, which proves every call hands back the same object
    // instead of building a new one.
    EXPECT_EQ(&d, &dealershipDefinition());
    EXPECT_EQ(d.id, u"tarnwell"_s);
    EXPECT_EQ(d.displayName, u"Tarnwell"_s);
    EXPECT_EQ(d.defaultCurrency, u"Rs"_s);
    EXPECT_EQ(d.icon, u"directions_car"_s);
}

TEST(DealershipDefinition, CollectionsNavigationAndFilters)
{
    const AppDefinition &d = dealershipDefinition();
    QStringList keys;
    for (const CollectionDefinition &c : d.collections)
        keys.append(c.key);
    EXPECT_EQ(keys, (QStringList{u"cars"_s, u"costs"_s, u"deals"_s, u"payments"_s, u"customers"_s, u"leads"_s}));
    EXPECT_EQ(navigationLabels(d), (QStringList{u"Stock"_s, u"Deals"_s, u"Customers"_s, u"Leads"_s}));

    // The optional members tell an unset title, prefix or parent ({} in the table) apart from a
    // set one, so deals and payments check both a prefix and the absence of a title.
    struct Case {
        const char16_t *collection;
        QString filter;
        std::optional<QString> title, prefix, parent;
        bool newestFirst;
        QStringList listRow;
    };
    const Case cases[] = {
        {u"cars", u"fuel"_s, u"title"_s, {}, {}, false,
         {u"make"_s, u"year"_s, u"reg"_s, u"asking"_s, u"Expected profit"_s}},
        {u"costs", u"category"_s, u"description"_s, {}, u"car"_s, false, {u"date"_s, u"category"_s, u"amount"_s}},
        {u"deals", u"payment"_s, {}, u"DL-"_s, u"car"_s, true,
         {u"car"_s, u"customer"_s, u"salesman"_s, u"Balance"_s}},
        {u"payments", u"method"_s, {}, u"RV-"_s, u"deal"_s, false, {u"date"_s, u"amount"_s, u"method"_s}},
        {u"customers", QString(), u"name"_s, {}, {}, false, {u"phone"_s, u"idno"_s}},
        {u"leads", u"source"_s, u"name"_s, {}, {}, true, {u"phone"_s, u"wants"_s}},
    };
    for (const Case &c : cases) {
        const CollectionDefinition &def = collectionDefinitionOf(d, QString::fromUtf16(c.collection));
        // Tags any failure in this iteration with the collection key, so a mismatch names the case
        // it came from.
        SCOPED_TRACE(def.key.toStdString());
        EXPECT_EQ(firstChoiceField(def), c.filter);
        EXPECT_EQ(def.titleField, c.title);
        EXPECT_EQ(def.numberPrefix, c.prefix);
        EXPECT_EQ(def.parentField, c.parent);
        EXPECT_EQ(def.newestFirst, c.newestFirst);
        EXPECT_EQ(listRowParts(def), c.listRow);
    }
}

TEST(DealershipDefinition, FieldsCarryTheirSettings)
{
    const AppDefinition &d = dealershipDefinition();
    const CollectionDefinition &cars = collectionDefinitionOf(d, u"cars");
    // A wrong field count ends the test here, before front() and the lookups below run.
    ASSERT_EQ(cars.fields.size(), 18u);
    EXPECT_EQ(cars.fields.front().hint, u"Toyota Corolla Altis 1.6 2021"_s);
    const FieldDefinition *fuel = fieldDefinitionOf(cars, u"fuel");
    // fieldDefinitionOf returns a pointer; this stops the test before it is dereferenced if no
    // field has that key.
    ASSERT_TRUE(fuel);
    EXPECT_EQ(fuel->options,
              (QStringList{u"Petrol"_s, u"Diesel"_s, u"Hybrid"_s, u"Electric"_s, u"CNG / LPG"_s}));
    const FieldDefinition *asking = fieldDefinitionOf(cars, u"asking");
    EXPECT_TRUE(asking->required);
    EXPECT_EQ(asking->type, FieldType::money);

    const CollectionDefinition &deals = collectionDefinitionOf(d, u"deals");
    const FieldDefinition *customer = fieldDefinitionOf(deals, u"customer");
    EXPECT_EQ(customer->type, FieldType::ref);
    EXPECT_EQ(customer->refCollection, u"customers"_s);
    QStringList columns;
    for (const auto &col : deals.computedColumns)
        columns.append(col.label);
    EXPECT_EQ(columns, (QStringList{u"Car"_s, u"Received"_s, u"Balance"_s, u"Profit on this deal"_s,
                                    u"Overdue installments"_s}));
    ASSERT_EQ(deals.detailSections.size(), 1u);
    EXPECT_EQ(deals.detailSections[0].title, u"Installment plan"_s);
    // Only checks that the three callbacks are set, not what they return.
    EXPECT_TRUE(deals.badge && deals.reminder && deals.validate);

    const CollectionDefinition &leads = collectionDefinitionOf(d, u"leads");
    EXPECT_TRUE(fieldDefinitionOf(leads, u"phone")->required);
    EXPECT_EQ(fieldDefinitionOf(leads, u"status")->options.last(), u"Lost"_s);
}

// Runs on the DealershipTest fixture, whose store newRecord needs; the date defaults below are
// expected to equal todayText, so they follow the fixture's notion of today.
class NewRecordDefaults : public DealershipTest {};

TEST_F(NewRecordDefaults, OfEachCollection)
{
    const AppDefinition &d = dealershipDefinition();
    const QString todayText = u"2025-03-05"_s;
    struct Case {
        const char16_t *collection;
        Values expected;
    };
    const Case cases[] = {
        {u"cars",
         {{u"fuel"_s, u"Petrol"_s}, {u"transmission"_s, u"Automatic"_s}, {u"source"_s, u"Purchased"_s},
          {u"bought"_s, todayText}}},
        {u"costs", {{u"date"_s, todayText}, {u"category"_s, u"Repair"_s}}},
        {u"deals", {{u"date"_s, todayText}, {u"payment"_s, u"Cash"_s}, {u"status"_s, u"Booked"_s}}},
        {u"payments", {{u"date"_s, todayText}, {u"method"_s, u"Cash"_s}}},
        {u"customers", {}},
        {u"leads", {{u"source"_s, u"Walk-in"_s}, {u"status"_s, u"New"_s}}},
    };
    for (const Case &c : cases) {
        // The expected Values hold only the defaulted fields and are compared whole, so an extra
        // key fails too; customers expects an empty map, so newRecord must set nothing there.
        const Record r = newRecord(store, collectionDefinitionOf(d, QString::fromUtf16(c.collection)));
        EXPECT_EQ(r.values, c.expected) << QString::fromUtf16(c.collection).toStdString();
    }
}
