#pragma once

// The dealership's collection keys, field keys and the choice words its code compares.
// Keys and stored words are written into the documents as they are here, so none of them
// may change.
//
// QStrings over literal data: they pass where a QString or a QStringView is taken and copy
// without allocating. They are initialised at start-up like any namespace-scope object, so
// no other namespace-scope initialiser reads them.

#include <QString>

namespace CollectionKey {
inline const QString cars = QStringLiteral("cars");
inline const QString costs = QStringLiteral("costs");
inline const QString deals = QStringLiteral("deals");
inline const QString payments = QStringLiteral("payments");
inline const QString customers = QStringLiteral("customers");
inline const QString leads = QStringLiteral("leads");
} // namespace CollectionKey

namespace SettingKey {
inline const QString business = QStringLiteral("business");
} // namespace SettingKey

namespace CarField {
inline const QString title = QStringLiteral("title");
inline const QString make = QStringLiteral("make");
inline const QString model = QStringLiteral("model");
inline const QString year = QStringLiteral("year");
inline const QString color = QStringLiteral("color");
inline const QString reg = QStringLiteral("reg");
inline const QString chassis = QStringLiteral("chassis");
inline const QString engine = QStringLiteral("engine");
inline const QString mileage = QStringLiteral("mileage");
inline const QString fuel = QStringLiteral("fuel");
inline const QString transmission = QStringLiteral("transmission");
inline const QString source = QStringLiteral("source");
inline const QString seller = QStringLiteral("seller");
inline const QString bought = QStringLiteral("bought");
inline const QString cost = QStringLiteral("cost");
inline const QString commission = QStringLiteral("commission");
inline const QString asking = QStringLiteral("asking");
inline const QString notes = QStringLiteral("notes");
} // namespace CarField

namespace CostField {
inline const QString car = QStringLiteral("car");
inline const QString date = QStringLiteral("date");
inline const QString description = QStringLiteral("description");
inline const QString category = QStringLiteral("category");
inline const QString amount = QStringLiteral("amount");
} // namespace CostField

namespace DealField {
inline const QString car = QStringLiteral("car");
inline const QString customer = QStringLiteral("customer");
inline const QString date = QStringLiteral("date");
inline const QString price = QStringLiteral("price");
inline const QString token = QStringLiteral("token");
inline const QString payment = QStringLiteral("payment");
inline const QString down = QStringLiteral("down");
inline const QString count = QStringLiteral("count");
inline const QString bank = QStringLiteral("bank");
inline const QString salesman = QStringLiteral("salesman");
inline const QString agentFee = QStringLiteral("agentfee");
inline const QString status = QStringLiteral("status");
inline const QString delivered = QStringLiteral("delivered");
// Not a field of the definition: the number the store gives a record of a numbered collection.
inline const QString number = QStringLiteral("number");
} // namespace DealField

namespace PaymentField {
inline const QString deal = QStringLiteral("deal");
inline const QString date = QStringLiteral("date");
inline const QString amount = QStringLiteral("amount");
inline const QString method = QStringLiteral("method");
inline const QString note = QStringLiteral("note");
} // namespace PaymentField

namespace CustomerField {
inline const QString name = QStringLiteral("name");
inline const QString phone = QStringLiteral("phone");
inline const QString idNo = QStringLiteral("idno");
inline const QString address = QStringLiteral("address");
inline const QString email = QStringLiteral("email");
} // namespace CustomerField

namespace LeadField {
inline const QString name = QStringLiteral("name");
inline const QString phone = QStringLiteral("phone");
inline const QString wants = QStringLiteral("wants");
inline const QString budget = QStringLiteral("budget");
inline const QString source = QStringLiteral("source");
inline const QString status = QStringLiteral("status");
inline const QString followUp = QStringLiteral("followup");
inline const QString salesman = QStringLiteral("salesman");
inline const QString notes = QStringLiteral("notes");
} // namespace LeadField

// The choices of a car's "source".
namespace CarSource {
inline const QString purchased = QStringLiteral("Purchased");
inline const QString tradeIn = QStringLiteral("Trade-in");
inline const QString consignment = QStringLiteral("Consignment");
inline const QString imported = QStringLiteral("Imported");
} // namespace CarSource

// The choices of a deal's "payment".
namespace DealPayment {
inline const QString cash = QStringLiteral("Cash");
inline const QString bankLease = QStringLiteral("Bank lease");
inline const QString installments = QStringLiteral("Installments");
} // namespace DealPayment

// The choices of a deal's "status".
namespace DealStatus {
inline const QString booked = QStringLiteral("Booked");
inline const QString delivered = QStringLiteral("Delivered");
inline const QString cancelled = QStringLiteral("Cancelled");
} // namespace DealStatus

// The choices of a lead's "status", shown as its stage.
namespace LeadStage {
inline const QString newLead = QStringLiteral("New");
inline const QString contacted = QStringLiteral("Contacted");
inline const QString testDrive = QStringLiteral("Test drive");
inline const QString negotiating = QStringLiteral("Negotiating");
inline const QString won = QStringLiteral("Won");
inline const QString lost = QStringLiteral("Lost");
} // namespace LeadStage

// A car's status as carStatus computes it; shown and translated, never stored.
namespace CarState {
inline const QString inStock = QStringLiteral("In stock");
inline const QString onConsignment = QStringLiteral("On consignment");
inline const QString booked = QStringLiteral("Booked");
inline const QString sold = QStringLiteral("Sold");
} // namespace CarState
