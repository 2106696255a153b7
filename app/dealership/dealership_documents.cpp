/*
 * Builds the dealership's printed documents, each from one record plus the store it lives in.
 * Every builder takes a whole-number formatter from the store's settings and resolves the related
 * car, customer or deal through the record's reference fields. It then fills the title, number,
 * date, labelled rows, totals and signature labels, and the invoice also gets a payments table.
 * The helpers accept null records, so a reference that does not resolve leaves blank values
 * instead of dropping rows.
 */
#include "dealership/dealership_documents.h"

#include "dealership/dealership_keys.h"
#include "dealership/derived_values.h"
#include "model/accessors.h"

using namespace Qt::StringLiterals;

namespace {
// A null record gives an empty text, so the row keeps its label with a blank value.
QString textOf(const Record *record, QStringView key)
{
    return record ? textValue(*record, key) : QString();
}

QString dateText(const ValueFormatter &f, const Record &record, QStringView key)
{
    return formatDate(f, dateValue(record, key));
}

// Takes a possibly null deal, so a receipt whose deal reference did not resolve still gets null
// car and customer instead of failing.
const Record *carOfDeal(const Record *deal, const RecordStore &store)
{
    return deal ? referencedRecord(store, CollectionKey::cars, deal->value(DealField::car)) : nullptr;
}

const Record *customerOfDeal(const Record *deal, const RecordStore &store)
{
    return deal ? referencedRecord(store, CollectionKey::customers, deal->value(DealField::customer)) : nullptr;
}

// What was received on the deal up to and including this payment, in table order, so a
// reprinted receipt states what it stated when it was issued.
double receivedUpTo(const Record &payment, const Record &deal, const RecordStore &store)
{
    // Sums the deal's payments in table order and stops at this payment's own record. With saved
    // amounts 100, 200 and 300, the receipt for the second returns 300, whether or not the third
    // exists yet.
    double sum = 0;
    for (const Record &p : childRecords(store, CollectionKey::payments, PaymentField::deal, Value(deal.id))) {
        sum += numberValue(p, PaymentField::amount);
        if (p.id == payment.id)
            return sum;
    }
    // Not in the store yet: it comes after every saved one.
    return sum + numberValue(payment, PaymentField::amount);
}
} // namespace

ValueFormatter documentFormatter(const RecordStore &store)
{
    // The currency text comes from the "currency" setting when present. Zero decimals applies to
    // every document, whatever the screens use.
    const Value *currency = store.settings().find(u"currency");
    return {.currency = currency ? currency->textForm() : u"Rs"_s, .decimals = 0};
}

QList<DocumentRow> carIdentityRows(const Record *car, const ValueFormatter &f)
{
    // All six labels appear even without a car. Mileage gets its " km" suffix only when a car is
    // present, so a missing car shows blank instead of " km".
    return {
        {u"Car"_s, textOf(car, CarField::title)},
        {u"Registration"_s, textOf(car, CarField::reg)},
        {u"Chassis / VIN"_s, textOf(car, CarField::chassis)},
        {u"Engine number"_s, textOf(car, CarField::engine)},
        {u"Colour"_s, textOf(car, CarField::color)},
        {u"Mileage"_s, car ? formatNumber(f, numberValue(*car, CarField::mileage), 0) + u" km"_s : QString()},
    };
}

PrintableDocument buildSaleInvoice(const Record &deal, const RecordStore &store)
{
    const ValueFormatter f = documentFormatter(store);
    const Record *car = carOfDeal(&deal, store);
    const Record *customer = customerOfDeal(&deal, store);

    PrintableDocument d;
    d.title = u"Sale invoice"_s;
    d.number = textValue(deal, DealField::number);
    d.date = dateText(f, deal, DealField::date);
    d.rows = {
        {u"Customer"_s, textOf(customer, CustomerField::name)},
        {u"ID card / passport"_s, textOf(customer, CustomerField::idNo)},
        {u"Phone"_s, textOf(customer, CustomerField::phone)},
    };
    d.rows += carIdentityRows(car, f);
    QStringList payment;
    // Empty parts are skipped so the separator only stands between two filled parts. With both
    // filled the row reads "Bank lease · <bank>", and with only the payment filled it reads
    // "Cash".
    for (const QString &part : {textValue(deal, DealField::payment), textValue(deal, DealField::bank)})
        if (!part.isEmpty())
            payment.append(part);
    d.rows.append({u"Payment"_s, payment.join(u" \u00B7 "_s)});

    DocumentTable table;
    table.title = u"Payments received"_s;
    table.headers = {u"Receipt"_s, u"Date"_s, u"Method"_s, u"Amount"_s};
    // The receipt column reads the number the store assigns to a numbered collection, using the
    // same key as the deal's number.
    for (const Record &p : childRecords(store, CollectionKey::payments, PaymentField::deal, Value(deal.id)))
        table.rows.append({textValue(p, DealField::number), dateText(f, p, PaymentField::date),
                           textValue(p, PaymentField::method),
                           formatNumber(f, numberValue(p, PaymentField::amount), 0)});
    // Marks the Amount column, index 3 of the headers.
    table.numericColumns = {3};
    d.tables = {table};

    // Received and Balance come from every payment currently stored, unlike a receipt, which stops
    // at its own payment.
    d.totals = {
        {u"Sale price"_s, formatMoney(f, numberValue(deal, DealField::price))},
        {u"Received"_s, formatMoney(f, dealReceived(deal, store))},
        {u"Balance"_s, formatMoney(f, dealBalance(deal, store))},
    };
    d.signatureLabels = {u"Buyer"_s, u"Authorised signatory"_s};
    return d;
}

PrintableDocument buildDeliveryLetter(const Record &deal, const RecordStore &store)
{
    const ValueFormatter f = documentFormatter(store);
    const Record *car = carOfDeal(&deal, store);
    const Record *customer = customerOfDeal(&deal, store);

    PrintableDocument d;
    d.title = u"Vehicle delivery letter"_s;
    d.number = textValue(deal, DealField::number);
    // A deal with no delivered date is printed with today's date.
    d.date = formatDate(f, dateValue(deal, DealField::delivered).value_or(todayDate()));
    d.rows = {
        {u"Delivered to"_s, textOf(customer, CustomerField::name)},
        {u"ID card / passport"_s, textOf(customer, CustomerField::idNo)},
    };
    d.rows += carIdentityRows(car, f);
    d.note = u"The buyer has received the vehicle described above with its keys and documents, inspected it and "
             u"found it in the agreed condition. From the time of delivery the buyer is responsible for the "
             u"vehicle, including traffic violations, taxes and any use of the vehicle."_s;
    d.signatureLabels = {u"Buyer"_s, u"Seller / showroom"_s, u"Witness"_s};
    return d;
}

PrintableDocument buildPaymentReceipt(const Record &payment, const RecordStore &store)
{
    const ValueFormatter f = documentFormatter(store);
    // The deal may not resolve, and the helpers below then return null car and customer.
    const Record *deal = referencedRecord(store, CollectionKey::deals, payment.value(PaymentField::deal));
    const Record *customer = customerOfDeal(deal, store);
    const Record *car = carOfDeal(deal, store);

    PrintableDocument d;
    d.title = u"Payment receipt"_s;
    d.number = textValue(payment, DealField::number);
    d.date = dateText(f, payment, PaymentField::date);
    d.rows = {
        {u"Received from"_s, textOf(customer, CustomerField::name)},
        {u"Deal"_s, textOf(deal, DealField::number)},
        {u"Car"_s, carDisplayName(car)},
        {u"Method"_s, textValue(payment, PaymentField::method)},
        {u"Note"_s, textValue(payment, PaymentField::note)},
    };
    d.totals = {{u"Amount received"_s, formatMoney(f, numberValue(payment, PaymentField::amount))}};
    // The balance line appears only when the deal resolves. Example: price 1000 minus 300 received
    // up to this payment prints 700.
    if (deal)
        d.totals.append({u"Balance after payment"_s,
                         formatMoney(f, numberValue(*deal, DealField::price) - receivedUpTo(payment, *deal, store))});
    d.signatureLabels = {u"Received by"_s};
    return d;
}

PrintableDocument buildCarSpecSheet(const Record &car, const RecordStore &store)
{
    const ValueFormatter f = documentFormatter(store);
    PrintableDocument d;
    d.title = u"For sale"_s;
    d.number = textValue(car, CarField::title);
    d.date = formatDate(f, todayDate());
    // The car is passed by address, so the identity rows are always filled here.
    d.rows = carIdentityRows(&car, f);
    QString year = textValue(car, CarField::year);
    // A year held in a number's text form, such as "2018.0", prints as "2018".
    year.remove(u".0"_s);
    d.rows += {
        {u"Model year"_s, year},
        {u"Fuel"_s, textValue(car, CarField::fuel)},
        {u"Transmission"_s, textValue(car, CarField::transmission)},
    };
    d.totals = {{u"Price"_s, formatMoney(f, numberValue(car, CarField::asking))}};
    d.note = textValue(car, CarField::notes);
    return d;
}
