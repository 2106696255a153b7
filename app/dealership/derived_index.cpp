#include "dealership/derived_index.h"

#include "dealership/dealership_keys.h"
#include "model/accessors.h"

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
    const Value *v = deal.values.find(DealField::status);
    return v && v->textForm() == DealStatus::cancelled;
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

void DerivedIndex::refresh(const RecordStore &store)
{
    // A reset frees the tables, and a new one may stand at a freed one's address; a change
    // by another path may have touched any table.
    if (store.resets() != m_resets) {
        bind(store);
        return;
    }
    m_generation = store.generation();
    const bool dealsChanged = m_dealsStamp != stampOf(CollectionKey::deals);
    if (m_dealsBuilt && dealsChanged) {
        m_dealsBuilt = false;
        m_activeDealsByCar.clear();
        m_activeDealsByCustomer.clear();
    }
    if (m_costsBuilt && m_costsStamp != stampOf(CollectionKey::costs)) {
        m_costsBuilt = false;
        m_refurbByCar.clear();
    }
    if (m_paymentsBuilt && m_paymentsStamp != stampOf(CollectionKey::payments)) {
        m_paymentsBuilt = false;
        m_receivedByDeal.clear();
    }
    // Which cars are on hand follows the deals as well as the cars.
    if (m_leadMatchBuilt && (dealsChanged || m_carsStamp != stampOf(CollectionKey::cars))) {
        m_leadMatchBuilt = false;
        m_leadMatch = LeadMatchIndex();
    }
}

void DerivedIndex::clear()
{
    m_dealsBuilt = m_costsBuilt = m_paymentsBuilt = m_leadMatchBuilt = false;
    m_activeDealsByCar.clear();
    m_activeDealsByCustomer.clear();
    m_refurbByCar.clear();
    m_receivedByDeal.clear();
    m_leadMatch = LeadMatchIndex();
}

void DerivedIndex::buildDeals()
{
    m_dealsBuilt = true;
    m_dealsStamp = stampOf(CollectionKey::deals);
    const Table *deals = m_store->findTable(CollectionKey::deals);
    if (!deals)
        return;
    for (const Record &deal : *deals) {
        if (isCancelled(deal))
            continue;
        if (const auto car = refId(deal, DealField::car))
            m_activeDealsByCar[*car].append(&deal);
        if (const auto customer = refId(deal, DealField::customer))
            ++m_activeDealsByCustomer[*customer];
    }
}

void DerivedIndex::buildCosts()
{
    m_costsBuilt = true;
    m_costsStamp = stampOf(CollectionKey::costs);
    const Table *costs = m_store->findTable(CollectionKey::costs);
    if (!costs)
        return;
    for (const Record &cost : *costs)
        if (const auto car = refId(cost, CostField::car))
            m_refurbByCar[*car] += numberValue(cost, CostField::amount);
}

void DerivedIndex::buildPayments()
{
    m_paymentsBuilt = true;
    m_paymentsStamp = stampOf(CollectionKey::payments);
    const Table *payments = m_store->findTable(CollectionKey::payments);
    if (!payments)
        return;
    for (const Record &payment : *payments)
        if (const auto deal = refId(payment, PaymentField::deal))
            m_receivedByDeal[*deal] += numberValue(payment, PaymentField::amount);
}

void DerivedIndex::buildLeadMatch()
{
    m_leadMatchBuilt = true;
    m_carsStamp = stampOf(CollectionKey::cars);
    const Table *cars = m_store->findTable(CollectionKey::cars);
    if (!cars)
        return;
    LeadMatchIndex &ix = m_leadMatch;
    for (const Record &car : *cars) {
        if (activeDealsOfCar(car.id))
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

const QList<const Record *> *DerivedIndex::activeDealsOfCar(const QString &carId)
{
    if (!m_dealsBuilt)
        buildDeals();
    const auto it = m_activeDealsByCar.constFind(carId);
    return it == m_activeDealsByCar.cend() ? nullptr : &*it;
}

double DerivedIndex::refurbCostOfCar(const QString &carId)
{
    if (!m_costsBuilt)
        buildCosts();
    return m_refurbByCar.value(carId, 0.0);
}

double DerivedIndex::receivedOfDeal(const QString &dealId)
{
    if (!m_paymentsBuilt)
        buildPayments();
    return m_receivedByDeal.value(dealId, 0.0);
}

qint64 DerivedIndex::activeDealCountOfCustomer(const QString &customerId)
{
    if (!m_dealsBuilt)
        buildDeals();
    return m_activeDealsByCustomer.value(customerId, 0);
}

const LeadMatchIndex &DerivedIndex::leadMatch()
{
    if (!m_leadMatchBuilt)
        buildLeadMatch();
    return m_leadMatch;
}
