/*
 * Checks the printable documents built for the dealership: sale invoice, delivery letter, payment
 * receipt and car spec sheet. For each it checks titles, numbers, dates, labelled rows, the
 * payment table, totals, notes and signature lines, and it also covers missing references,
 * currency settings, rounding of amounts, which collections each document is attached to, and how
 * business details are read from settings. The Documents fixture seeds one car, one customer and
 * one deal, adds payments to that deal on demand, and hands out the stored deal for the tests to
 * read or copy.
 */
#include "dealership/dealership_definition.h"
#include "dealership/dealership_documents.h"
#include "dealership_fixture.h"
#include "model/business_details.h"

namespace {
// Returns the value of the first row with that label; a missing label records a non-fatal failure
// and returns an empty string so the test goes on.
QString rowValue(const QList<DocumentRow> &rows, const QString &label)
{
    for (const DocumentRow &r : rows)
        if (r.first == label)
            return r.second;
    ADD_FAILURE() << "no row " << label.toStdString();
    return {};
}

// Keeps row order, so comparing labels also fixes the order rows print in.
QStringList labels(const QList<DocumentRow> &rows)
{
    QStringList out;
    for (const DocumentRow &r : rows)
        out.append(r.first);
    return out;
}
} // namespace

class Documents : public DealershipTest {
protected:
    void SetUp() override
    {
        DealershipTest::SetUp();
        put(u"cars"_s, u"car"_s,
            {{u"title"_s, u"Honda Civic Oriel 2021"_s}, {u"make"_s, u"Honda"_s}, {u"model"_s, u"Civic"_s},
             {u"year"_s, 2021.0}, {u"reg"_s, u"LEA-1234"_s}, {u"chassis"_s, u"FC1-99"_s}, {u"engine"_s, u"R18Z"_s},
             {u"color"_s, u"White"_s}, {u"mileage"_s, 45210.4}, {u"fuel"_s, u"Petrol"_s},
             {u"transmission"_s, u"Automatic"_s}, {u"asking"_s, 5450000.0}, {u"notes"_s, u"One owner"_s}});
        put(u"customers"_s, u"cus"_s, {{u"name"_s, u"Ayesha Khan"_s}, {u"idno"_s, u"35202-1"_s}, {u"phone"_s, u"0300"_s}});
        put(u"deals"_s, u"deal"_s,
            {{u"number"_s, u"DL-0001"_s}, {u"car"_s, u"car"_s}, {u"customer"_s, u"cus"_s}, {u"date"_s, u"2025-02-10"_s},
             {u"price"_s, 3400000.0}, {u"payment"_s, u"Cash"_s}});
    }
    // Every payment gets number "RV-" plus its id, points at the seeded deal, and by default is
    // dated the day after the deal.
    Record payment(const QString &id, double amount, const QString &date = u"2025-02-11"_s)
    {
        return put(u"payments"_s, id,
                   {{u"number"_s, u"RV-"_s + id}, {u"deal"_s, u"deal"_s}, {u"date"_s, date}, {u"amount"_s, amount},
                    {u"method"_s, u"Cash"_s}});
    }
    // Returns a reference into the stored table; tests that copy it into a Record change only the
    // copy unless they put it back.
    const Record &deal() { return *store.findTable(u"deals"_s)->find(u"deal"_s); }
};

TEST_F(Documents, SaleInvoiceFields)
{
    // Received is 1,000,000 + 400,000.4, shown as 1,400,000, and the balance 3,400,000 -
    // 1,400,000.4 = 1,999,999.6 is shown as 2,000,000, so printed amounts are rounded to whole
    // units.
    payment(u"p1"_s, 1000000);
    payment(u"p2"_s, 400000.4, u"2025-02-20"_s);
    const PrintableDocument d = buildSaleInvoice(deal(), store);
    EXPECT_EQ(d.title, u"Sale invoice"_s);
    EXPECT_EQ(d.number, u"DL-0001"_s);
    EXPECT_EQ(d.date, u"10 Feb 2025"_s);
    EXPECT_EQ(labels(d.rows), QStringList({u"Customer"_s, u"ID card / passport"_s, u"Phone"_s, u"Car"_s,
                                           u"Registration"_s, u"Chassis / VIN"_s, u"Engine number"_s, u"Colour"_s,
                                           u"Mileage"_s, u"Payment"_s}));
    EXPECT_EQ(rowValue(d.rows, u"Customer"_s), u"Ayesha Khan"_s);
    // 45210.4 is printed rounded, with thousands separators and a km suffix.
    EXPECT_EQ(rowValue(d.rows, u"Mileage"_s), u"45,210 km"_s);
    EXPECT_EQ(rowValue(d.rows, u"Payment"_s), u"Cash"_s);
    ASSERT_EQ(d.tables.size(), 1);
    const DocumentTable &t = d.tables[0];
    EXPECT_EQ(t.title, u"Payments received"_s);
    EXPECT_EQ(t.headers, QList<QString>({u"Receipt"_s, u"Date"_s, u"Method"_s, u"Amount"_s}));
    EXPECT_EQ(t.rows, QList<QList<QString>>({{u"RV-p1"_s, u"11 Feb 2025"_s, u"Cash"_s, u"1,000,000"_s},
                                             {u"RV-p2"_s, u"20 Feb 2025"_s, u"Cash"_s, u"400,000"_s}}));
    // Only column 3, the amount, is marked numeric.
    EXPECT_EQ(t.numericColumns, QSet<int>({3}));
    EXPECT_FALSE(t.totalsRow);
    EXPECT_EQ(d.totals, QList<DocumentRow>({{u"Sale price"_s, u"Rs 3,400,000"_s},
                                            {u"Received"_s, u"Rs 1,400,000"_s},
                                            {u"Balance"_s, u"Rs 2,000,000"_s}}));
    EXPECT_TRUE(d.note.isEmpty());
    EXPECT_EQ(d.signatureLabels, QList<QString>({u"Buyer"_s, u"Authorised signatory"_s}));
}

TEST_F(Documents, PaymentRowOfEachKindOfDeal)
{
    // Payment and bank are joined by a middle dot; with no payment the bank alone shows, and with
    // neither the value is empty.
    const struct {
        const char16_t *payment, *bank, *expected;
    } cases[] = {
        {u"Cash", u"", u"Cash"},
        {u"Bank lease", u"Meezan", u"Bank lease \u00B7 Meezan"},
        {u"Installments", u"", u"Installments"},
        {u"", u"", u""},
        {u"", u"Meezan", u"Meezan"},
    };
    for (const auto &c : cases) {
        // Only a copy is edited and passed straight to buildSaleInvoice, so each case starts from
        // the seeded deal.
        Record d = deal();
        d.set(u"payment"_s, QString::fromUtf16(c.payment));
        d.set(u"bank"_s, QString::fromUtf16(c.bank));
        EXPECT_EQ(rowValue(buildSaleInvoice(d, store).rows, u"Payment"_s), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.payment).toStdString();
    }
}

TEST_F(Documents, MissingCarAndCustomerLeaveEmptyValues)
{
    Record d = deal();
    d.set(u"car"_s, u"gone"_s);
    d.set(u"customer"_s, Value());
    const PrintableDocument invoice = buildSaleInvoice(d, store);
    // The first nine rows are the customer and car rows, all empty when the car id finds no record
    // and the customer is unset; the tenth row, Payment, still reads "Cash".
    for (const DocumentRow &row : invoice.rows.mid(0, 9))
        EXPECT_TRUE(row.second.isEmpty()) << row.first.toStdString();
    EXPECT_EQ(invoice.rows.size(), 10);
    // No payments exist in this test, so the table has no rows.
    EXPECT_EQ(invoice.tables[0].rows.size(), 0);
    const PrintableDocument letter = buildDeliveryLetter(d, store);
    EXPECT_EQ(rowValue(letter.rows, u"Delivered to"_s), QString());
    EXPECT_EQ(rowValue(letter.rows, u"Mileage"_s), QString());
}

TEST_F(Documents, DecimalsSettingIgnoredAndCurrencyKept)
{
    // Even with decimals set to 2, amounts print as whole units: 1234.56 becomes 1,235, while the
    // currency text comes from the setting.
    store.setSettings({{u"decimals"_s, 2.0}, {u"currency"_s, u"PKR"_s}});
    payment(u"p1"_s, 1234.56);
    const PrintableDocument d = buildSaleInvoice(deal(), store);
    EXPECT_EQ(d.totals[1].second, u"PKR 1,235"_s);
    EXPECT_EQ(d.tables[0].rows[0][3], u"1,235"_s);
    store.setSettings({{u"currency"_s, u""_s}});
    // An empty currency still leaves the space before the amount.
    EXPECT_EQ(buildSaleInvoice(deal(), store).totals[0].second, u" 3,400,000"_s);
}

TEST_F(Documents, OverpaidAndNearZeroBalances)
{
    // Paying 100 more than the price prints a negative balance.
    payment(u"p1"_s, 3400100);
    EXPECT_EQ(buildSaleInvoice(deal(), store).totals[2].second, u"Rs -100"_s);
    Record d = deal();
    // 3,400,099.6 - 3,400,100 = -0.4, which rounds to 0 and so prints with no sign.
    d.set(u"price"_s, 3400099.6);
    store.putRecord(d);
    // Rounds to nothing: no minus sign.
    EXPECT_EQ(buildSaleInvoice(deal(), store).totals[2].second, u"Rs 0"_s);
}

TEST_F(Documents, DeliveryLetterDate)
{
    // With no delivered date set, the letter takes the fixture's today.
    EXPECT_EQ(buildDeliveryLetter(deal(), store).date, u"05 Mar 2025"_s);
    Record d = deal();
    d.set(u"delivered"_s, u"2025-02-28"_s);
    const PrintableDocument letter = buildDeliveryLetter(d, store);
    EXPECT_EQ(letter.date, u"28 Feb 2025"_s);
    EXPECT_EQ(letter.title, u"Vehicle delivery letter"_s);
    EXPECT_TRUE(letter.tables.isEmpty());
    EXPECT_TRUE(letter.totals.isEmpty());
    EXPECT_TRUE(letter.note.startsWith(u"The buyer has received the vehicle described above"_s));
    EXPECT_EQ(letter.signatureLabels, QList<QString>({u"Buyer"_s, u"Seller / showroom"_s, u"Witness"_s}));
}

TEST_F(Documents, ReceiptBalanceIsTheOneOfItsDay)
{
    // A receipt's balance is the price less payments up to and including its own: p1 gives
    // 3,400,000 - 1,000,000 = 2,400,000, and a reprint after p2 still shows that, while p2's
    // receipt shows 2,000,000.
    const Record first = payment(u"p1"_s, 1000000);
    const PrintableDocument before = buildPaymentReceipt(first, store);
    payment(u"p2"_s, 400000);
    const PrintableDocument reprint = buildPaymentReceipt(first, store);
    const PrintableDocument second = buildPaymentReceipt(*store.findTable(u"payments"_s)->find(u"p2"_s), store);
    const QList<DocumentRow> expectedFirst = {{u"Amount received"_s, u"Rs 1,000,000"_s},
                                              {u"Balance after payment"_s, u"Rs 2,400,000"_s}};
    EXPECT_EQ(before.totals, expectedFirst);
    EXPECT_EQ(reprint.totals, expectedFirst);
    EXPECT_EQ(second.totals[1].second, u"Rs 2,000,000"_s);
    EXPECT_EQ(rowValue(second.rows, u"Received from"_s), u"Ayesha Khan"_s);
    EXPECT_EQ(rowValue(second.rows, u"Deal"_s), u"DL-0001"_s);
    // The car row is built from make, model and year, not from the car's title field.
    EXPECT_EQ(rowValue(second.rows, u"Car"_s), u"Honda Civic 2021"_s);
    EXPECT_EQ(second.number, u"RV-p2"_s);
    EXPECT_EQ(second.signatureLabels, QList<QString>({u"Received by"_s}));
}

TEST_F(Documents, ReceiptWithoutDeal)
{
    // A payment with no deal and one naming a missing deal both leave the party rows empty and
    // drop the balance line from the totals.
    for (const Value &dealId : {Value(), Value(u"gone"_s)}) {
        const Record p(u"payments"_s, u"px"_s, {{u"deal"_s, dealId}, {u"amount"_s, 500.0}, {u"note"_s, u"Token"_s}});
        const PrintableDocument d = buildPaymentReceipt(p, store);
        EXPECT_EQ(rowValue(d.rows, u"Received from"_s), QString());
        EXPECT_EQ(rowValue(d.rows, u"Deal"_s), QString());
        EXPECT_EQ(rowValue(d.rows, u"Car"_s), QString());
        EXPECT_EQ(rowValue(d.rows, u"Note"_s), u"Token"_s);
        EXPECT_EQ(d.totals, QList<DocumentRow>({{u"Amount received"_s, u"Rs 500"_s}}));
        EXPECT_TRUE(d.note.isEmpty());
    }
}

TEST_F(Documents, CarSpecSheet)
{
    const PrintableDocument d = buildCarSpecSheet(*store.findTable(u"cars"_s)->find(u"car"_s), store);
    EXPECT_EQ(d.title, u"For sale"_s);
    EXPECT_EQ(d.number, u"Honda Civic Oriel 2021"_s);
    EXPECT_EQ(d.date, u"05 Mar 2025"_s);
    // After the first six rows come model year, fuel and transmission.
    EXPECT_EQ(labels(d.rows).mid(6), QStringList({u"Model year"_s, u"Fuel"_s, u"Transmission"_s}));
    EXPECT_EQ(rowValue(d.rows, u"Model year"_s), u"2021"_s);
    EXPECT_EQ(d.totals, QList<DocumentRow>({{u"Price"_s, u"Rs 5,450,000"_s}}));
    EXPECT_EQ(d.note, u"One owner"_s);
    EXPECT_TRUE(d.signatureLabels.isEmpty());
    const Record bare(u"cars"_s, u"bare"_s);
    // A car with no mileage value prints as 0 km.
    EXPECT_EQ(rowValue(buildCarSpecSheet(bare, store).rows, u"Mileage"_s), u"0 km"_s);
}

TEST_F(Documents, AttachedToTheirCollections)
{
    const AppDefinition &def = dealershipDefinition();
    const auto titles = [&](const char16_t *key) {
        QStringList out;
        for (const DocumentDefinition &d : collectionDefinitionOf(def, QString::fromUtf16(key)).documents)
            out.append(d.title);
        return out;
    };
    EXPECT_EQ(titles(u"cars"), QStringList({u"Car spec sheet"_s}));
    EXPECT_EQ(titles(u"deals"), QStringList({u"Sale invoice"_s, u"Delivery letter"_s}));
    EXPECT_EQ(titles(u"payments"), QStringList({u"Receipt"_s}));
    for (const char16_t *key : {u"costs", u"customers", u"leads"})
        EXPECT_TRUE(titles(key).isEmpty());
    // Goes through the definition's build callback rather than calling buildSaleInvoice directly.
    EXPECT_EQ(collectionDefinitionOf(def, u"deals").documents[0].build(deal(), store)->title, u"Sale invoice"_s);
}

TEST(BusinessDetails, TextFormsUntrimmed)
{
    RecordStore store;
    EXPECT_EQ(businessDetailsOf(store).name, QString());
    // A numeric phone setting is read as its text, and the name keeps its spaces untrimmed.
    store.setSettings({{u"business"_s, u" Motors "_s}, {u"phone"_s, 42}, {u"footer"_s, u"Thanks"_s}});
    const BusinessDetails b = businessDetailsOf(store);
    EXPECT_EQ(b.name, u" Motors "_s);
    EXPECT_EQ(b.address, QString());
    EXPECT_EQ(b.phone, u"42"_s);
    EXPECT_EQ(b.footerText, u"Thanks"_s);
}
