#include "dealership/derived_index.h"

#include "dealership/dealership_keys.h"
#include "dealership/table_rows.h"
#include "model/accessors.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {
// The id a reference value names: only a text equals a record id.
std::optional<QString> refId(const Record &record, QStringView field)
{
    const Value *v = record.values.find(field);
    return v && v->isText() ? std::optional(v->text()) : std::nullopt;
}

bool isCancelled(const Record &deal)
{
    // Read in place: only a text can name the status.
    const Value *v = deal.values.find(DealField::status);
    return v && v->isText() && v->textView() == DealStatus::cancelled;
}
} // namespace

// A few stores live at once (the current one, a restore being read, tests); the least
// recently used slot is taken over by a new store.
struct DerivedIndexSlots {
    std::array<std::unique_ptr<DerivedIndex>, 4> entries;
    quint64 clock = 0;
};

DerivedIndex &DerivedIndex::of(const RecordStore &store)
{
    thread_local DerivedIndexSlots s;
    ++s.clock;
    DerivedIndex *oldest = nullptr;
    for (auto &slot : s.entries) {
        if (!slot)
            slot.reset(new DerivedIndex);
        if (slot->m_store == &store && slot->m_uid == store.uid()) {
            if (slot->m_generation != store.generation())
                slot->refresh(store);
            slot->m_lastUse = s.clock;
            return *slot;
        }
        if (!oldest || slot->m_lastUse < oldest->m_lastUse)
            oldest = slot.get();
    }
    oldest->bind(store);
    oldest->m_lastUse = s.clock;
    return *oldest;
}

void DerivedIndex::bind(const RecordStore &store)
{
    clear();
    m_store = &store;
    m_uid = store.uid();
    m_generation = store.generation();
    m_resets = store.resets();
}

DerivedIndex::TableStamp DerivedIndex::stampOf(const QString &collection) const
{
    const Table *table = m_store->findTable(collection);
    return {table, table ? table->generation() : 0};
}

namespace {
// More changes than this are followed by building the part again, which then costs less.
constexpr qsizetype followedChanges = 32;
// What the index remembers of its own changes for the figures kept across them.
constexpr qsizetype keptIndexChanges = 512;

// The changes of the part's table since it was last seen, when they can be followed.
template<class Stamp>
std::optional<QList<TableChange>> followableChanges(const Stamp &stamp, const Stamp &now)
{
    if (!stamp.table || stamp.table != now.table)
        return std::nullopt;
    std::optional<QList<TableChange>> changes = stamp.table->changesSince(stamp.generation);
    if (changes && changes->size() > followedChanges)
        return std::nullopt;
    return changes;
}

void shiftRowsAfter(QList<qsizetype> &rows, qsizetype at)
{
    for (qsizetype &r : rows)
        if (r > at)
            --r;
}

void insertRow(QList<qsizetype> &rows, qsizetype at)
{
    rows.insert(std::lower_bound(rows.begin(), rows.end(), at) - rows.begin(), at);
}

} // namespace

void DerivedIndex::refresh(const RecordStore &store)
{
    // A reset frees the tables, and a new one may stand at a freed one's address; a change
    // by another path may have touched any table.
    if (store.resets() != m_resets) {
        bind(store);
        return;
    }
    m_generation = store.generation();
    const TableStamp dealsNow = stampOf(CollectionKey::deals);
    if (m_deals.built && m_deals.stamp != dealsNow) {
        const auto changes = followableChanges(m_deals.stamp, dealsNow);
        if (changes && followDeals(*dealsNow.table, *changes)) {
            m_deals.stamp = dealsNow;
        } else {
            m_deals = DealsPart();
            forgetChanges();
        }
    }
    const auto follow = [&](SumPart &part, const QString &collection, QStringView refField, Touched kind) {
        const TableStamp now = stampOf(collection);
        if (!part.built || part.stamp == now)
            return;
        const auto changes = followableChanges(part.stamp, now);
        if (changes && followSums(part, *now.table, *changes, refField, kind)) {
            part.stamp = now;
        } else {
            part = SumPart();
            forgetChanges();
        }
    };
    follow(m_costs, CollectionKey::costs, CostField::car, Touched::car);
    follow(m_payments, CollectionKey::payments, PaymentField::deal, Touched::deal);
    // Which cars are on hand follows the deals as well as the cars. Leads are matched on a
    // screen of their own, so this part is simply built again when it is next asked for.
    if (m_leadMatchBuilt && (m_leadDealsStamp != dealsNow || m_leadCarsStamp != stampOf(CollectionKey::cars))) {
        m_leadMatchBuilt = false;
        m_leadMatch = LeadMatchIndex();
    }
}

void DerivedIndex::clear()
{
    m_deals = DealsPart();
    m_costs = SumPart();
    m_payments = SumPart();
    m_leadMatchBuilt = false;
    m_leadMatch = LeadMatchIndex();
    forgetChanges();
}

// Marks count up across every index of the thread, so a mark taken from an index that
// later served another store is never valid for the one now in its place.
static quint64 nextVersion()
{
    thread_local quint64 last = 0;
    return ++last;
}

void DerivedIndex::forgetChanges()
{
    m_changes.clear();
    m_version = nextVersion();
    m_changesFrom = m_version;
}

void DerivedIndex::note(Touched kind, const QString &id)
{
    if (m_changes.size() == keptIndexChanges) {
        m_changesFrom = m_changes.first().version;
        m_changes.removeFirst();
    }
    m_version = nextVersion();
    m_changes.append({m_version, kind, id});
}

std::optional<DerivedChanges> DerivedIndex::changesSince(quint64 version) const
{
    if (version < m_changesFrom || version > m_version)
        return std::nullopt;
    DerivedChanges out;
    for (const Change &c : m_changes)
        if (c.version > version)
            (c.kind == Touched::car ? out.cars : out.deals).insert(c.id);
    return out;
}

void DerivedIndex::buildSums(SumPart &part, const QString &collection, QStringView refField)
{
    part = SumPart();
    part.built = true;
    part.stamp = stampOf(collection);
    const Table *table = part.stamp.table;
    if (!table)
        return;
    part.refAt.reserve(size_t(table->size()));
    // Sized once: growing it step by step moves every group several times.
    part.groups.reserve(table->size());
    qsizetype row = 0;
    for (const Record &r : *table) {
        std::optional<QString> ref = refId(r, refField);
        if (ref) {
            SumPart::Group &g = part.groups[*ref];
            // Costs and payments keep their money under the same key.
            g.total += numberValue(r, PaymentField::amount);
            g.rows.append(row);
        }
        part.refAt.push_back(std::move(ref));
        ++row;
    }
}

bool DerivedIndex::followSums(SumPart &part, const Table &table, const QList<TableChange> &changes,
                              QStringView refField, Touched kind)
{
    QSet<QString> touched;
    const auto detach = [&](qsizetype at) {
        std::optional<QString> &ref = part.refAt[size_t(at)];
        if (!ref)
            return;
        const auto it = part.groups.find(*ref);
        if (it != part.groups.end())
            it->rows.removeOne(at);
        touched.insert(*ref);
        ref.reset();
    };
    const auto dirty = replayTableChanges(part.refAt, changes, [&](qsizetype at) {
        detach(at);
        for (SumPart::Group &g : part.groups)
            shiftRowsAfter(g.rows, at);
    });
    if (!dirty || qsizetype(part.refAt.size()) != table.size())
        return false;
    const QList<Record> &rows = table.records();
    for (const qsizetype at : *dirty) {
        detach(at);
        std::optional<QString> ref = refId(rows[at], refField);
        if (ref) {
            insertRow(part.groups[*ref].rows, at);
            touched.insert(*ref);
        }
        part.refAt[size_t(at)] = std::move(ref);
    }
    // Each touched sum is made again over its records in table order, as a build makes it.
    for (const QString &id : std::as_const(touched)) {
        const auto it = part.groups.find(id);
        if (it == part.groups.end())
            continue;
        if (it->rows.isEmpty()) {
            part.groups.erase(it);
        } else {
            double total = 0;
            for (const qsizetype at : std::as_const(it->rows))
                total += numberValue(rows[at], PaymentField::amount);
            it->total = total;
        }
        note(kind, id);
    }
    return true;
}

void DerivedIndex::buildDeals()
{
    m_deals = DealsPart();
    m_deals.built = true;
    m_deals.stamp = stampOf(CollectionKey::deals);
    const Table *table = m_deals.stamp.table;
    if (!table)
        return;
    m_deals.refsAt.reserve(size_t(table->size()));
    m_deals.activeByCar.reserve(table->size());
    m_deals.activeByCustomer.reserve(table->size());
    qsizetype row = 0;
    for (const Record &deal : *table) {
        DealRefs refs;
        if (!isCancelled(deal)) {
            refs = {refId(deal, DealField::car), refId(deal, DealField::customer)};
            if (refs.car)
                m_deals.activeByCar[*refs.car].append(row);
            if (refs.customer)
                ++m_deals.activeByCustomer[*refs.customer];
        }
        m_deals.refsAt.push_back(std::move(refs));
        ++row;
    }
}

bool DerivedIndex::followDeals(const Table &table, const QList<TableChange> &changes)
{
    DealsPart &part = m_deals;
    QSet<QString> touched;
    const auto detach = [&](qsizetype at) {
        DealRefs &refs = part.refsAt[size_t(at)];
        if (refs.car) {
            const auto it = part.activeByCar.find(*refs.car);
            if (it != part.activeByCar.end()) {
                it->removeOne(at);
                if (it->isEmpty())
                    part.activeByCar.erase(it);
            }
            touched.insert(*refs.car);
        }
        if (refs.customer) {
            const auto it = part.activeByCustomer.find(*refs.customer);
            if (it != part.activeByCustomer.end() && --*it == 0)
                part.activeByCustomer.erase(it);
        }
        refs = DealRefs();
    };
    const auto dirty = replayTableChanges(part.refsAt, changes, [&](qsizetype at) {
        detach(at);
        for (QList<qsizetype> &rows : part.activeByCar)
            shiftRowsAfter(rows, at);
    });
    if (!dirty || qsizetype(part.refsAt.size()) != table.size())
        return false;
    const QList<Record> &rows = table.records();
    for (const qsizetype at : *dirty) {
        detach(at);
        const Record &deal = rows[at];
        if (isCancelled(deal))
            continue;
        DealRefs refs{refId(deal, DealField::car), refId(deal, DealField::customer)};
        if (refs.car) {
            insertRow(part.activeByCar[*refs.car], at);
            touched.insert(*refs.car);
        }
        if (refs.customer)
            ++part.activeByCustomer[*refs.customer];
        part.refsAt[size_t(at)] = std::move(refs);
    }
    for (const QString &id : std::as_const(touched))
        note(Touched::car, id);
    return true;
}

void DerivedIndex::buildLeadMatch()
{
    m_leadMatch = LeadMatchIndex();
    m_leadMatchBuilt = true;
    m_leadCarsStamp = stampOf(CollectionKey::cars);
    m_leadDealsStamp = stampOf(CollectionKey::deals);
    const Table *cars = m_leadCarsStamp.table;
    if (!cars)
        return;
    LeadMatchIndex &ix = m_leadMatch;
    for (const Record &car : *cars) {
        if (activeDealRowsOfCar(car.id))
            continue; // booked or sold
        LeadMatchCar c;
        c.makeLower = textValue(car, CarField::make).toLower();
        const QString model = textValue(car, CarField::model).toLower();
        const qsizetype space = model.indexOf(u' ');
        c.modelFirstWordLower = space < 0 ? model : model.left(space);
        c.asking = numberValue(car, CarField::asking);
        c.title = textValue(car, CarField::title);
        const int at = int(ix.cars.size());
        if (c.makeLower.isEmpty() || c.modelFirstWordLower.isEmpty()) {
            ix.matchAnything.push_back(at);
        } else {
            ix.positionsByKey[c.makeLower].push_back(at);
            if (c.modelFirstWordLower != c.makeLower)
                ix.positionsByKey[c.modelFirstWordLower].push_back(at);
            ix.longestKey = std::max({ix.longestKey, c.makeLower.size(), c.modelFirstWordLower.size()});
        }
        ix.cars.push_back(std::move(c));
    }
}

DerivedIndex::SumPart &DerivedIndex::payments()
{
    if (!m_payments.built)
        buildSums(m_payments, CollectionKey::payments, PaymentField::deal);
    return m_payments;
}

DerivedIndex::SumPart &DerivedIndex::costs()
{
    if (!m_costs.built)
        buildSums(m_costs, CollectionKey::costs, CostField::car);
    return m_costs;
}

DerivedIndex::DealsPart &DerivedIndex::deals()
{
    if (!m_deals.built)
        buildDeals();
    return m_deals;
}

const QList<qsizetype> *DerivedIndex::activeDealRowsOfCar(const QString &carId)
{
    const DealsPart &part = deals();
    const auto it = part.activeByCar.constFind(carId);
    return it == part.activeByCar.cend() ? nullptr : &*it;
}

const Record *DerivedIndex::firstActiveDealOfCar(const QString &carId)
{
    const QList<qsizetype> *rows = activeDealRowsOfCar(carId);
    return rows && !rows->isEmpty() ? &m_deals.stamp.table->records()[rows->first()] : nullptr;
}

QList<const Record *> DerivedIndex::activeDealsOfCar(const QString &carId)
{
    QList<const Record *> out;
    if (const QList<qsizetype> *rows = activeDealRowsOfCar(carId))
        for (const qsizetype at : *rows)
            out.append(&m_deals.stamp.table->records()[at]);
    return out;
}

double DerivedIndex::refurbCostOfCar(const QString &carId)
{
    const SumPart &part = costs();
    const auto it = part.groups.constFind(carId);
    return it == part.groups.cend() ? 0.0 : it->total;
}

double DerivedIndex::receivedOfDeal(const QString &dealId)
{
    const SumPart &part = payments();
    const auto it = part.groups.constFind(dealId);
    return it == part.groups.cend() ? 0.0 : it->total;
}

qint64 DerivedIndex::activeDealCountOfCustomer(const QString &customerId)
{
    return deals().activeByCustomer.value(customerId, 0);
}

const LeadMatchIndex &DerivedIndex::leadMatch()
{
    if (!m_leadMatchBuilt)
        buildLeadMatch();
    return m_leadMatch;
}
