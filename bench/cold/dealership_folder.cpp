/*
 * Fills an AppController's store with a made-up dealership: settings, then cars, costs, customers,
 * deals with their payments, and leads, in that order. The order matters because costs and deals
 * refer to car ids, deals to customer ids, and payments to deal ids. One Generator carries a
 * seeded Dice and the Ids counter through every step, so the same shape draws the same values on
 * every run. Costs, deals and payments are sorted by date before they are stored, so their ids and
 * numbers rise with their dates. FolderShape::atPercent scales every count of the full shape.
 */
#include "dealership_folder.h"

#include "model/accessors.h"
#include "engine/app_controller.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// std::mt19937's output is fixed by the standard; the distributions are not, so every
// choice below is plain modulo arithmetic on it.
class Dice {
public:
    // n must be nonzero. For example, below(10) of the output 4294967295 gives 5.
    uint32_t below(uint32_t n) { return m_rng() % n; }
    // Inclusive at both ends: between(3, 60) is 3 plus below(58), so it gives 3 to 60. high must
    // not be less than low.
    int between(int low, int high) { return low + int(below(uint32_t(high - low + 1))); }
    // True when a draw from 0 to 99 is under p, so percent(80) holds for 80 of the 100 residues.
    bool percent(int p) { return below(100) < uint32_t(p); }
    template<class T, size_t N>
    const T &pick(const std::array<T, N> &items)
    {
        // One draw per pick, with each entry equally likely as far as the modulo allows.
        return items[below(N)];
    }

private:
    // Every call anywhere in the generator takes the next value of this one sequence. Adding,
    // removing or reordering a draw therefore changes every value drawn after it.
    std::mt19937 m_rng{20250630u};
};

// One row of the model table. price is multiplied by 1000 before use, and the codes prefix the
// generated chassis and engine numbers.
struct Model {
    const char16_t *make;
    const char16_t *model;
    int price; // new, in thousands
    const char16_t *fuel;
    const char16_t *chassisCode;
    const char16_t *engineCode;
};

// Picked at random for each car and lead. Changing the order or the length of this table changes
// which model a given draw lands on.
constexpr std::array models{
    Model{u"Toyota", u"Corolla Altis 1.6", 5950, u"Petrol", u"NRE210", u"2ZR"},
    Model{u"Toyota", u"Corolla GLi 1.3", 4800, u"Petrol", u"NZE170", u"2NZ"},
    Model{u"Toyota", u"Yaris ATIV X 1.5", 4600, u"Petrol", u"NSP151", u"2NR"},
    Model{u"Toyota", u"Fortuner Sigma 4", 14500, u"Diesel", u"GUN156", u"1GD"},
    Model{u"Toyota", u"Hilux Revo V", 11500, u"Diesel", u"GUN126", u"1GD"},
    Model{u"Toyota", u"Prius S 1.8", 6200, u"Hybrid", u"ZVW30", u"2ZR"},
    Model{u"Toyota", u"Aqua G", 4100, u"Hybrid", u"NHP10", u"1NZ"},
    Model{u"Honda", u"Civic Oriel 1.5 RS Turbo", 8900, u"Petrol", u"FC1", u"L15B"},
    Model{u"Honda", u"City Aspire 1.5", 4900, u"Petrol", u"GM6", u"L15Z"},
    Model{u"Honda", u"BR-V i-VTEC S", 5600, u"Petrol", u"DG1", u"L15Z"},
    Model{u"Honda", u"HR-V VTi-S", 8200, u"Petrol", u"RV5", u"L15Z"},
    Model{u"Honda", u"Vezel Hybrid Z", 6900, u"Hybrid", u"RU3", u"LEB"},
    Model{u"Suzuki", u"Cultus VXL", 3400, u"Petrol", u"ZC83S", u"K10B"},
    Model{u"Suzuki", u"Alto VXR", 2300, u"Petrol", u"HA36S", u"R06A"},
    Model{u"Suzuki", u"Swift GLX CVT", 4300, u"Petrol", u"ZC83S", u"K12M"},
    Model{u"Suzuki", u"Wagon R VXL", 2900, u"Petrol", u"MH34S", u"K10B"},
    Model{u"Suzuki", u"Every Join Turbo", 2600, u"Petrol", u"DA17V", u"R06A"},
    Model{u"Kia", u"Sportage AWD", 7850, u"Petrol", u"QL2", u"G4NA"},
    Model{u"Kia", u"Picanto 1.0 AT", 3300, u"Petrol", u"JA1", u"G3LA"},
    Model{u"Kia", u"Stonic EX+", 5900, u"Petrol", u"YB1", u"G4LE"},
    Model{u"Kia", u"Sorento 2.4 FWD", 9100, u"Petrol", u"UM2", u"G4KJ"},
    Model{u"Hyundai", u"Tucson FWD A/T GLS", 7900, u"Petrol", u"TL3", u"G4NA"},
    Model{u"Hyundai", u"Elantra 2.0 Hybrid", 7600, u"Hybrid", u"CN7", u"G4NS"},
    Model{u"Hyundai", u"Sonata 2.5", 9800, u"Petrol", u"DN8", u"G4KN"},
    Model{u"MG", u"HS Essence", 8900, u"Petrol", u"AS23", u"15E4E"},
    Model{u"MG", u"ZS EV", 7400, u"Electric", u"ZS11", u"TZ200"},
    Model{u"Changan", u"Alsvin Lumiere", 4200, u"Petrol", u"SC7", u"JL473"},
    Model{u"Changan", u"Oshan X7 FutureSense", 8300, u"Petrol", u"SC6", u"JL473ZQ"},
    Model{u"Daihatsu", u"Mira X SA III", 2700, u"Petrol", u"LA350S", u"KF"},
    Model{u"Nissan", u"Dayz Highway Star", 3300, u"Petrol", u"B21W", u"3B20"},
    Model{u"Nissan", u"Note e-Power", 5100, u"Hybrid", u"HE12", u"HR12DE"},
};

// These lists are only read through Dice::pick. As with models, their length and order decide what
// each draw yields.
constexpr std::array colours{u"White", u"Super White", u"Silver", u"Grey", u"Black", u"Red",
                             u"Blue", u"Beige", u"Pearl White", u"Maroon", u"Green", u"Gun Metallic"};
constexpr std::array plates{u"LEA", u"LEB", u"LEC", u"LED", u"LEE", u"LEF", u"ICT", u"IDC", u"KHI", u"BKL", u"AQD", u"RIN"};
constexpr std::array firstNames{u"Muhammad", u"Ahmed", u"Ali", u"Hassan", u"Usman", u"Bilal", u"Hamza", u"Fatima",
                                u"Ayesha", u"Zainab", u"Imran", u"Kamran", u"Faisal", u"Sana", u"Hina", u"Asif",
                                u"Tariq", u"Nadia", u"Saad", u"Omer", u"Waqas", u"Adeel", u"Rabia", u"Shahid"};
constexpr std::array lastNames{u"Khan", u"Ahmed", u"Malik", u"Butt", u"Qureshi", u"Chaudhry", u"Sheikh", u"Raza",
                               u"Siddiqui", u"Hussain", u"Iqbal", u"Mirza", u"Javed", u"Aslam", u"Abbasi", u"Rana"};
constexpr std::array salesmen{u"Imran", u"Bilal", u"Usman", u"Kamran", u"Faisal", u"Hamza",
                              u"Ali", u"Zeeshan", u"Adeel", u"Waqas", u"Saad", u"Omer"};
constexpr std::array banks{u"Meezan Bank", u"Bank Alfalah", u"HBL", u"MCB Bank", u"UBL", u"Bank Al Habib",
                           u"Faysal Bank", u"Askari Bank"};
constexpr std::array areas{u"DHA Phase 5, Lahore", u"Gulberg III, Lahore", u"Model Town, Lahore",
                           u"Johar Town, Lahore", u"F-10/2, Islamabad", u"Bahria Town, Rawalpindi",
                           u"Clifton Block 4, Karachi", u"Gulshan-e-Iqbal, Karachi", u"Satellite Town, Gujranwala",
                           u"Cantt, Sialkot", u"Civil Lines, Faisalabad", u"Hayatabad, Peshawar"};
constexpr std::array mailHosts{u"gmail.com", u"yahoo.com", u"hotmail.com", u"outlook.com"};
constexpr std::array carNotes{u"First owner", u"Genuine paint", u"Total genuine", u"Company maintained",
                              u"Tax paid till 2026", u"Alloy rims", u"Push start", u"Sunroof",
                              u"Bumper touch-ups", u"New tyres", u"Original file",
                              u"Full service history", u"Smart card available",
                              u"Climate control", u"Leather seats", u"Reverse camera", u"Android panel",
                              u"Inspected"};
constexpr std::array leadNotes{u"Wants a test drive on the weekend", u"Will trade in his old Mehran",
                               u"Needs bank lease", u"Only white or silver", u"Call after 6 pm",
                               u"Comparing with a dealer in Gulberg", u"Budget is firm", u"Wife decides"};

// Always three descriptions, matched by the below(3) in addCosts.
struct CostKind {
    const char16_t *category;
    std::array<const char16_t *, 3> descriptions;
};
constexpr std::array costKinds{
    CostKind{u"Repair", {u"Brake pads and discs replaced", u"Suspension bushes", u"AC gas refill and compressor check"}},
    CostKind{u"Paint", {u"Front bumper paint", u"Full detailing and paint touch-up", u"Door dent and paint"}},
    CostKind{u"Parts", {u"New tyres", u"Battery replaced", u"Headlight assembly"}},
    CostKind{u"Detailing", {u"Interior detailing", u"Ceramic coating", u"Engine bay wash and polish"}},
    CostKind{u"Transfer / registration", {u"Transfer fee and token tax", u"Number plate", u"Smart card"}},
    CostKind{u"Inspection", {u"Computerised inspection", u"Engine and suspension check", u"Paint gauge report"}},
    CostKind{u"Transport", {u"Transport from Karachi", u"Recovery truck", u"Driver to Islamabad"}},
    CostKind{u"Other", {u"Key duplicate", u"Car wash", u"Floor mats"}},
};

// Turns a null-terminated UTF-16 literal from the tables into a QString.
QString text(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Rounds to the nearest multiple of step, with halves going away from zero. For example, 1234567
// with step 5000 gives 246.91, which rounds to 247, so the result is 1235000.
double roundTo(double value, double step)
{
    return std::round(value / step) * step;
}

// Ids as the program makes them (microseconds since the epoch and a sequence, base 36),
// from the record's own date so the folder reads like one filled over the years.
class Ids {
public:
    QString next(QDate date)
    {
        // Milliseconds at 09:00 UTC of the date, times 1000, plus the serial. The serial separates
        // records made on the same date.
        const qint64 micros = QDateTime(date, QTime(9, 0), Qt::UTC).toMSecsSinceEpoch() * 1000 + m_serial;
        // A second part from 0 to 96, written in base 36 as one or two characters, so ids differ
        // in length. For example, serial 100 gives 3, written as "3".
        const qint64 sequence = m_serial % 97;
        ++m_serial;
        return QString::number(micros, 36) + QString::number(sequence, 36);
    }

private:
    qint64 m_serial = 0;
};

// store and definition are initialised from controller, so controller must stay the first member:
// members are initialised in declaration order.
struct Generator {
    AppController &controller;
    RecordStore &store = controller.store();
    const AppDefinition &definition = controller.definition();
    Dice dice;
    Ids ids;
    const QDate today{referenceYear, referenceMonth, referenceDay};
    // Six years of 365 days, or 2190 days, before today. Every spread of dates below starts here.
    const QDate firstDay = today.addDays(-6 * 365);

    // A record as the form saves it: the new record's defaults, then every field in field
    // order (an empty number is 0, an empty date nothing).
    Record formRecord(const QString &collection, QDate created, const Values &values)
    {
        // The defaults from newRecord come first, and the given values overwrite them. The id is
        // replaced by one made from created, so the id's date is the record's own date.
        Record record = newRecord(store, collectionDefinitionOf(definition, collection));
        record.id = ids.next(created);
        for (const auto &[key, value] : values)
            record.set(key, value);
        return record;
    }

    QString fullName() { return text(dice.pick(firstNames)) + u' ' + text(dice.pick(lastNames)); }
    // For example, draws of 7 and 1234567 give "+92 307 1234567"; the first draw is padded to two
    // digits.
    QString phone() { return u"+92 3%1 %2"_s.arg(dice.between(0, 49), 2, 10, QLatin1Char('0')).arg(dice.between(1000000, 9999999)); }
    QString idNumber()
    {
        // Five digits, seven digits and one digit, joined by dashes.
        return u"%1-%2-%3"_s.arg(dice.between(10000, 99999)).arg(dice.between(1000000, 9999999)).arg(dice.between(0, 9));
    }
    QString notes(int from, int to)
    {
        QStringList parts;
        // Takes from to to notes, and the same note may repeat. For example, notes(1, 1) is a
        // single note followed by a period.
        const int n = dice.between(from, to);
        for (int i = 0; i < n; ++i)
            parts.append(text(dice.pick(carNotes)));
        return parts.join(u", "_s) + u'.';
    }
};

// What later steps need to know about a stored car: its id, its date and its prices.
struct Car {
    QString id;
    QDate bought;
    double asking;
    double cost;
};

// The values stay unstored until all deals are sorted by date. installmentsDue and installment are
// only set on installment plans.
struct Deal {
    QDate date;
    Values values;
    // Payments it received: (date, amount, method, note).
    struct Payment {
        QDate date;
        double amount;
        QString method;
        QString note;
    };
    std::vector<Payment> payments;
    int installmentsDue = 0;
    double installment = 0;
};

std::vector<Car> addCars(Generator &g, int count)
{
    std::vector<Car> cars;
    cars.reserve(count);
    // Cars are made in index order, and each one is stored as soon as it is made.
    for (int i = 0; i < count; ++i) {
        const Model &m = g.dice.pick(models);
        // The model year is 2012 plus 0 to 13, capped at referenceYear.
        const int year = std::min(referenceYear, 2012 + g.dice.between(0, 13));
        // Purchase dates are spread evenly over 2170 days, so cars come in date order and the last
        // is bought at least 20 days before today. For example, with 1000 cars, car 500 is bought
        // 1085 days after firstDay.
        const QDate bought = g.firstDay.addDays(qint64(i) * (6 * 365 - 20) / std::max(1, count));
        // A model year later than the purchase year would give a negative age; it counts as 0.
        const int age = std::max(0, bought.year() - year);
        // The new price, less 8% for each year of age, times 0.90 to 1.09, rounded to 5000. For
        // example, a price of 5950 at age 2 with factor 1.0 gives 5950000 × 0.8464 = 5036080,
        // which rounds to 5035000.
        const double asking = roundTo(m.price * 1000.0 * std::pow(0.92, age) * (0.9 + g.dice.below(20) / 100.0), 5000);
        // Ten slots: Purchased fills five, Trade-in three, and Consignment and Imported one each.
        const QString source = text(std::array{u"Purchased", u"Purchased", u"Purchased", u"Trade-in", u"Trade-in",
                                               u"Consignment", u"Imported", u"Purchased", u"Trade-in", u"Purchased"}
                                        [g.dice.below(10)]);
        const bool consignment = source == u"Consignment";
        // A consigned car costs nothing. Any other car costs 86% to 93% of its asking price,
        // rounded to 5000.
        const double cost = consignment ? 0 : roundTo(asking * (0.86 + g.dice.below(8) / 100.0), 5000);
        const QString title = text(m.make) + u' ' + text(m.model) + u' ' + QString::number(year);
        // A braced list evaluates its entries left to right, so the dice are drawn in this field
        // order. Moving an entry changes the values of all the fields after it.
        Record car = g.formRecord(
            u"cars"_s, bought,
            {{u"title"_s, title},
             {u"make"_s, text(m.make)},
             {u"model"_s, text(m.model)},
             {u"year"_s, double(year)},
             {u"color"_s, text(g.dice.pick(colours))},
             {u"reg"_s, u"%1-%2-%3"_s.arg(text(g.dice.pick(plates))).arg(year % 100, 2, 10, QLatin1Char('0')).arg(g.dice.between(1000, 9999))},
             {u"chassis"_s, text(m.chassisCode) + u'-' + QString::number(g.dice.between(100000, 999999))},
             {u"engine"_s, text(m.engineCode) + QString::number(g.dice.between(100000, 999999))},
             {u"mileage"_s, double(roundTo(5000 + age * 14000 + g.dice.below(30000), 100))},
             {u"fuel"_s, text(m.fuel)},
             {u"transmission"_s, g.dice.percent(80) ? u"Automatic"_s : u"Manual"_s},
             {u"source"_s, source},
             {u"seller"_s, g.fullName()},
             {u"bought"_s, isoDate(bought)},
             {u"cost"_s, cost},
             {u"commission"_s, consignment ? Value(roundTo(150000 + g.dice.below(150000), 10000)) : Value(qint64(0))},
             {u"asking"_s, asking},
             {u"notes"_s, g.notes(1, 1)}});
        // Kept before the move below, because the record itself is handed to the store.
        cars.push_back({car.id, bought, asking, cost});
        g.store.putRecord(std::move(car));
    }
    return cars;
}

void addCosts(Generator &g, const std::vector<Car> &cars, int count)
{
    struct Cost {
        QDate date;
        Values values;
    };
    std::vector<Cost> costs;
    costs.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Costs are spread evenly over the cars in order. For example, 3 costs over 10 cars go to
        // cars 0, 3 and 6.
        const Car &car = cars[size_t(qint64(i) * qint64(cars.size()) / count)];
        const CostKind &kind = g.dice.pick(costKinds);
        // Between 1 and 20 days after purchase, but never later than today.
        const QDate date = std::min(g.today, car.bought.addDays(g.dice.between(1, 20)));
        costs.push_back({date,
                         {{u"car"_s, car.id},
                          {u"date"_s, isoDate(date)},
                          {u"description"_s, text(kind.descriptions[g.dice.below(3)])},
                          {u"category"_s, text(kind.category)},
                          {u"amount"_s, roundTo(2000 + g.dice.below(148000), 500)}}});
    }
    // The records are made after sorting, so their ids follow date order. The stable sort keeps
    // equal dates in generation order.
    std::stable_sort(costs.begin(), costs.end(), [](const Cost &a, const Cost &b) { return a.date < b.date; });
    for (const Cost &cost : costs)
        g.store.putRecord(g.formRecord(u"costs"_s, cost.date, cost.values));
}

std::vector<QString> addCustomers(Generator &g, int count)
{
    std::vector<QString> ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString first = text(g.dice.pick(firstNames));
        const QString last = text(g.dice.pick(lastNames));
        // Creation dates are spread evenly over 2190 days from firstDay.
        const QDate created = g.firstDay.addDays(qint64(i) * (6 * 365) / std::max(1, count));
        Record customer = g.formRecord(
            u"customers"_s, created,
            {{u"name"_s, first + u' ' + last},
             {u"phone"_s, g.phone()},
             {u"idno"_s, g.idNumber()},
             {u"address"_s, u"House %1, Street %2\n%3"_s.arg(g.dice.between(1, 400)).arg(g.dice.between(1, 40)).arg(text(g.dice.pick(areas)))},
             {u"email"_s, (first + u'.' + last).toLower() + QString::number(g.dice.between(1, 99)) + u'@' + text(g.dice.pick(mailHosts))}});
        // Returned so deals can pick a buyer from these ids.
        ids.push_back(customer.id);
        g.store.putRecord(std::move(customer));
    }
    return ids;
}

// The deals of the sold cars (the newest twentieth of the stock is unsold): a car sold
// more than once had its earlier deals cancelled. Then their payments, as many as the
// shape asks for: an installment plan gets the installments that are left.
void addDealsAndPayments(Generator &g, const std::vector<Car> &cars, const std::vector<QString> &customers,
                         int dealCount, int paymentCount)
{
    // 95% of the cars, at least one, are sold, and the newest cars beyond that get no deal. For
    // example, 200 cars give 190 sold.
    const qint64 sold = std::max<qint64>(1, qint64(cars.size()) * 95 / 100);
    std::vector<Deal> deals;
    deals.reserve(dealCount);
    for (int j = 0; j < dealCount;) {
        // Deals are mapped onto the sold cars, and a run of j with the same carIndex forms that
        // car's deals. For example, with 190 sold and 200 deals, j = 0 and 1 both give car 0 and j
        // = 2 gives car 1, so ten cars get two deals. With fewer deals than sold cars, some cars
        // get none.
        const qint64 carIndex = qint64(j) * sold / dealCount;
        qint64 end = j;
        while (end < dealCount && qint64(end) * sold / dealCount == carIndex)
            ++end;
        const Car &car = cars[size_t(carIndex)];
        // The first deal for a car is 3 to 60 days after its purchase.
        QDate date = car.bought.addDays(g.dice.between(3, 60));
        for (; j < end; ++j) {
            const bool last = j == end - 1;
            // No deal is dated later than yesterday.
            date = std::min(g.today.addDays(-1), date);
            // Every deal but the car's last is cancelled. The last is Booked when it is under 30
            // days old and Delivered otherwise.
            const QString status = !last ? u"Cancelled"_s : date.daysTo(g.today) < 30 ? u"Booked"_s : u"Delivered"_s;
            const uint32_t kind = g.dice.below(100);
            // Draws below 45 give Cash, 45 to 69 give a bank lease, and 70 to 99 give
            // installments.
            const QString payment = kind < 45 ? u"Cash"_s : kind < 70 ? u"Bank lease"_s : u"Installments"_s;
            const double price = roundTo(car.asking - g.dice.below(150000), 5000);
            const double token = roundTo(50000 + g.dice.below(450000), 10000);
            const bool installments = payment == u"Installments";
            // The down payment is 30% to 49% of the price on installments and 20% to 29% on a bank
            // lease, rounded to 10000. Cash deals have none.
            const double down = installments ? roundTo(price * (0.3 + g.dice.below(20) / 100.0), 10000)
                                : payment == u"Bank lease" ? roundTo(price * (0.2 + g.dice.below(10) / 100.0), 10000)
                                                          : 0;
            // 12 appears twice, so it is drawn twice as often as each other term.
            const int count = installments ? std::array{6, 12, 12, 18, 24, 36}[g.dice.below(6)] : 0;
            const QDate delivered = date.addDays(g.dice.between(1, 10));
            Deal deal;
            deal.date = date;
            deal.values = {{u"car"_s, car.id},
                           {u"customer"_s, customers[g.dice.below(uint32_t(customers.size()))]},
                           {u"date"_s, isoDate(date)},
                           {u"price"_s, price},
                           {u"token"_s, token},
                           {u"payment"_s, payment},
                           {u"down"_s, down > 0 ? Value(down) : Value(qint64(0))},
                           {u"count"_s, count > 0 ? Value(double(count)) : Value(qint64(0))},
                           {u"bank"_s, payment == u"Bank lease" ? text(g.dice.pick(banks)) : QString()},
                           {u"salesman"_s, text(g.dice.pick(salesmen))},
                           {u"agentfee"_s, g.dice.percent(70) ? Value(roundTo(10000 + g.dice.below(50000), 1000)) : Value(qint64(0))},
                           {u"status"_s, status},
                           {u"delivered"_s, status == u"Delivered" ? Value(isoDate(delivered)) : Value()}};
            const QString cash = u"Cash"_s;
            // A cancelled deal has at most its token, with a 60% chance. Balances and lease
            // releases are only recorded once a deal is delivered.
            if (status == u"Cancelled") {
                if (g.dice.percent(60))
                    deal.payments.push_back({date, token, cash, u"Token"_s});
            } else if (payment == u"Cash") {
                deal.payments.push_back({date, token, cash, u"Token"_s});
                if (status == u"Delivered")
                    deal.payments.push_back({delivered, price - token, g.dice.percent(50) ? u"Pay order"_s : u"Bank transfer"_s,
                                             u"Balance"_s});
            } else if (payment == u"Bank lease") {
                deal.payments.push_back({date, down, cash, u"Down payment"_s});
                if (status == u"Delivered")
                    deal.payments.push_back({delivered, price - down, u"Bank lease release"_s, QString()});
            } else {
                deal.payments.push_back({date, down, g.dice.percent(50) ? cash : u"Bank transfer"_s, u"Down payment"_s});
                // For example, a price of 3000000 with 1000000 down over 12 months gives
                // floor(2000000 / 12) = 166666.
                deal.installment = std::floor((price - down) / count);
                // Whole 30-day months since the deal, limited to 0 through count. For example, a
                // deal 100 days old has 3 installments due.
                deal.installmentsDue = std::clamp(int(date.daysTo(g.today) / 30), 0, count);
            }
            deals.push_back(std::move(deal));
            // The car's next deal comes 5 to 40 days later.
            date = date.addDays(g.dice.between(5, 40));
        }
    }
    // Deals of different cars overlap in time, so they are put in date order before being stored.
    std::stable_sort(deals.begin(), deals.end(), [](const Deal &a, const Deal &b) { return a.date < b.date; });

    // The installments the shape leaves room for, shared in proportion to what is due.
    qint64 fixed = 0;
    qint64 due = 0;
    for (const Deal &deal : deals) {
        fixed += qint64(deal.payments.size());
        due += deal.installmentsDue;
    }
    // Payments already fixed count against the shape, and only what is left over becomes
    // installments. A shape below the fixed count adds none.
    const qint64 room = std::max<qint64>(0, paymentCount - fixed);
    qint64 given = 0;
    for (Deal &deal : deals) {
        // The running-floor difference shares room in proportion to what each deal owes, and the
        // shares add up exactly. For example, with room 5 and dues of 3, 3 and 4 (10 in all), the
        // shares are 1 − 0 = 1, 3 − 1 = 2 and 5 − 3 = 2. When room exceeds due, the min holds each
        // deal to what it owes.
        const int paid = due > 0 ? int(std::min<qint64>(deal.installmentsDue, (given + deal.installmentsDue) * room / due
                                                                                  - given * room / due))
                                 : 0;
        given += deal.installmentsDue;
        const int count = int(numberOf(deal.values.value(u"count")));
        // Installment n is dated 30n days after the deal. Because paid is at most the months
        // elapsed, these dates never pass today. Only a plan paid in full gets the note on its
        // last installment.
        for (int n = 1; n <= paid; ++n)
            deal.payments.push_back({deal.date.addDays(30 * n), deal.installment, u"Cash"_s,
                                     n == count ? u"Last installment"_s : QString()});
    }

    struct Payment {
        QDate date;
        QString deal;
        // Points into a deal's payments. These stay in place because deals is not changed after
        // this point.
        const Deal::Payment *payment;
    };
    std::vector<Payment> payments;
    payments.reserve(size_t(paymentCount));
    const CollectionDefinition &dealsDefinition = collectionDefinitionOf(g.definition, u"deals");
    for (const Deal &deal : deals) {
        Record record = g.formRecord(u"deals"_s, deal.date, deal.values);
        // numberPrefix is dereferenced, so the deals definition must give one. Deals are numbered
        // in date order.
        record.set(u"number"_s, nextNumber(g.store, u"deals"_s, *dealsDefinition.numberPrefix));
        for (const Deal::Payment &p : deal.payments)
            payments.push_back({p.date, record.id, &p});
        g.store.putRecord(std::move(record));
    }
    // Payments with equal dates keep deal order, and within a deal the order of payment.
    std::stable_sort(payments.begin(), payments.end(), [](const Payment &a, const Payment &b) { return a.date < b.date; });
    const CollectionDefinition &paymentsDefinition = collectionDefinitionOf(g.definition, u"payments");
    for (const Payment &p : payments) {
        Record record = g.formRecord(u"payments"_s, p.date,
                                     {{u"deal"_s, p.deal},
                                      {u"date"_s, isoDate(p.date)},
                                      {u"amount"_s, p.payment->amount},
                                      {u"method"_s, p.payment->method},
                                      {u"note"_s, p.payment->note}});
        // Payment numbers follow the same date order as the ids.
        record.set(u"number"_s, nextNumber(g.store, u"payments"_s, *paymentsDefinition.numberPrefix));
        g.store.putRecord(std::move(record));
    }
}

void addLeads(Generator &g, int count)
{
    for (int i = 0; i < count; ++i) {
        // Creation dates are spread over 2200 days from firstDay.
        const QDate created = g.firstDay.addDays(qint64(i) * (6 * 365 + 10) / std::max(1, count));
        const QDate followup = created.addDays(g.dice.between(1, 14));
        // A lead whose follow-up is under 30 days before today stays open. Otherwise it was won
        // with a 35% chance, or lost.
        const bool open = followup.daysTo(g.today) < 30;
        const Model &m = g.dice.pick(models);
        Record lead = g.formRecord(
            u"leads"_s, created,
            {{u"name"_s, g.fullName()},
             {u"phone"_s, g.phone()},
             {u"wants"_s, text(m.make) + u' ' + text(m.model).section(u' ', 0, 0) + u" %1 or newer"_s.arg(2015 + g.dice.between(0, 9))
                              + (g.dice.percent(40) ? u", "_s + text(g.dice.pick(colours)).toLower() : QString())},
             {u"budget"_s, roundTo(m.price * 1000.0 * (0.6 + g.dice.below(40) / 100.0), 100000)},
             {u"source"_s, text(std::array{u"Walk-in", u"Phone", u"Facebook", u"Instagram", u"OLX / classifieds",
                                           u"PakWheels / AutoTrader", u"Referral", u"Website"}[g.dice.below(8)])},
             {u"status"_s, open ? text(std::array{u"New", u"Contacted", u"Test drive", u"Negotiating"}[g.dice.below(4)])
                                : (g.dice.percent(35) ? u"Won"_s : u"Lost"_s)},
             {u"followup"_s, isoDate(followup)},
             {u"salesman"_s, text(g.dice.pick(salesmen))},
             {u"notes"_s, text(g.dice.pick(leadNotes))}});
        g.store.putRecord(std::move(lead));
    }
}
} // namespace

FolderShape FolderShape::atPercent(int percent)
{
    const FolderShape full;
    // Each count is scaled and truncated, computed in 64 bits so n times percent cannot overflow
    // an int. For example, 7 at 50 percent gives 3.
    const auto part = [percent](int n) { return int(qint64(n) * percent / 100); };
    return {part(full.cars), part(full.costs), part(full.deals), part(full.payments), part(full.customers), part(full.leads)};
}

void fillDealershipStore(AppController &controller, const FolderShape &shape)
{
    Generator g{controller};
    // The settings are written first and hold no dice draws, so they are the same at every
    // percentage.
    g.store.setSettings({{u"business"_s, u"Crescent Motors"_s},
                         {u"address"_s, u"Plot 14, Main Boulevard, Gulberg III, Lahore"_s},
                         {u"phone"_s, u"+92 42 35761234"_s},
                         {u"currency"_s, u"Rs"_s},
                         {u"footer"_s, u"Thank you for your business. Cars once sold are not taken back."_s}});
    const std::vector<Car> cars = addCars(g, shape.cars);
    // Costs and deals index into cars, so with no cars nothing more is added, not even customers
    // or leads.
    if (cars.empty())
        return;
    addCosts(g, cars, shape.costs);
    // At least one customer, because each deal draws below(customers.size()), which needs a
    // nonzero divisor.
    const std::vector<QString> customers = addCustomers(g, std::max(1, shape.customers));
    // Runs after customers because deals pick their buyers from those ids, and payments are made
    // here along with their deals.
    addDealsAndPayments(g, cars, customers, shape.deals, shape.payments);
    addLeads(g, shape.leads);
}
