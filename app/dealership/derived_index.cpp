#include "dealership/derived_index.h"

#include "dealership/dealership_keys.h"
#include "dealership/field_slots.h"
#include "dealership/table_rows.h"
#include "model/accessors.h"
#include "model/packed_ids.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

struct DerivedIndex::PartSpec {
    const QString &source; // the collection whose records hold the reference
    const QString &target; // the collection it names
    const QString &field;
    const QString *amount; // summed per target row; nullptr counts the records
    bool activeDealsOnly;  // cancelled deals are left out
    bool lists;            // keeps the source rows per target row instead of a sum
    Touched touched;       // what its changes are noted as
};

namespace {
using Spec = DerivedIndex::PartSpec;
using Touched = DerivedIndex::Touched;

// Only the keys' addresses are taken here, so the order of initialisation does not matter.
const Spec dealCarsSpec{CollectionKey::deals, CollectionKey::cars, DealField::car, nullptr, true, true, Touched::car};
const Spec dealCustomersSpec{CollectionKey::deals, CollectionKey::customers, DealField::customer, nullptr, true, false,
                             Touched::none};
// Costs and payments keep their money under the same key.
const Spec costsSpec{CollectionKey::costs, CollectionKey::cars, CostField::car, &CostField::amount, false, false,
                     Touched::car};
const Spec paymentsSpec{CollectionKey::payments, CollectionKey::deals, PaymentField::deal, &PaymentField::amount,
                        false, false, Touched::deal};

// A part's fields of the source records, each found by place.
class SourceReader {
public:
    explicit SourceReader(const Spec &spec)
        : m_spec(spec), m_slots({spec.field, DealField::status, spec.amount ? *spec.amount : spec.field})
    {
    }
    // The id the record's reference names, when the part counts the record: only a text
    // equals a record id. Its weight is then read by weight().
    std::optional<QStringView> refOf(const Record &record)
    {
        const auto &[ref, status, amount] = m_slots.of(record);
        m_amount = amount;
        if (m_spec.activeDealsOnly && status && status->isText() && status->textView() == DealStatus::cancelled)
            return std::nullopt;
        if (!ref || !ref->isText())
            return std::nullopt;
        return ref->textView();
    }
    double weight() const
    {
        if (!m_spec.amount)
            return 1;
        return m_amount ? numberOf(*m_amount) : 0.0;
    }

private:
    const Spec &m_spec;
    FieldSlots<3> m_slots;
    const Value *m_amount = nullptr;
};

const QList<Record> &rowsOf(const Table *table)
{
    static const QList<Record> none;
    return table ? table->records() : none;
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

// The changes of a table since it was last seen, when they can be followed.
template<class Stamp>
std::optional<QList<TableChange>> followableChanges(const Stamp &stamp, const Stamp &now)
{
    if (stamp == now)
        return QList<TableChange>();
    if (!stamp.table || stamp.table != now.table)
        return std::nullopt;
    std::optional<QList<TableChange>> changes = stamp.table->changesSince(stamp.generation);
    if (changes && changes->size() > followedChanges)
        return std::nullopt;
    return changes;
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
    for (const auto &[part, spec] : {std::pair{&m_dealCars, &dealCarsSpec}, {&m_dealCustomers, &dealCustomersSpec},
                                     {&m_costs, &costsSpec}, {&m_payments, &paymentsSpec}}) {
        if (!part->built || follow(*part, *spec))
            continue;
        *part = Part();
        if (spec->touched != Touched::none)
            forgetChanges();
    }
    // Which cars are on hand follows the deals as well as the cars. Leads are matched on a
    // screen of their own, so this part is simply built again when it is next asked for.
    if (m_leadMatchBuilt
        && (m_leadDealsStamp != stampOf(CollectionKey::deals) || m_leadCarsStamp != stampOf(CollectionKey::cars))) {
        m_leadMatchBuilt = false;
        m_leadMatch = LeadMatchIndex();
    }
}

void DerivedIndex::clear()
{
    m_dealCars = Part();
    m_dealCustomers = Part();
    m_costs = Part();
    m_payments = Part();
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

void DerivedIndex::build(Part &part, const PartSpec &spec)
{
    part = Part();
    part.built = true;
    part.source = stampOf(spec.source);
    part.target = stampOf(spec.target);
    const Table *target = part.target.table;
    const qsizetype targetSize = target ? target->size() : 0;
    if (!spec.lists)
        part.totals.assign(size_t(targetSize), 0.0);
    const QList<Record> &rows = rowsOf(part.source.table);
    part.refs.resize(size_t(rows.size()));
    // Many references are resolved through the target's ids packed together.
    std::optional<PackedIds> packed;
    if (target && rows.size() * 2 >= targetSize)
        packed.emplace(target->records());
    SourceReader reader(spec);
    // One pass in table order: each sum adds its records up as a plain scan does.
    for (qsizetype s = 0; s < rows.size(); ++s) {
        const std::optional<QStringView> id = reader.refOf(rows[s]);
        if (!id)
            continue;
        const qsizetype t = packed ? packed->rowOf(*id) : target ? target->rowOf(*id) : -1;
        if (t < 0) {
            part.refs[size_t(s)].row = unresolved;
            continue;
        }
        part.refs[size_t(s)].row = qint32(t);
        if (!spec.lists)
            part.totals[size_t(t)] += reader.weight();
    }
    if (spec.lists)
        makeLists(part);
}

// Follows the changes of both tables since the part last saw them: references of removed
// and rewritten source rows are taken away, references follow the target rows as they move
// up, a removed target row leaves its references unresolved and an added one takes up the
// unresolved references to its id, and the rewritten source rows are resolved again. The
// sums of the target rows touched are made again in table order.
bool DerivedIndex::follow(Part &part, const PartSpec &spec)
{
    const TableStamp sourceNow = stampOf(spec.source), targetNow = stampOf(spec.target);
    if (part.source == sourceNow && part.target == targetNow)
        return true;
    const auto sourceChanges = followableChanges(part.source, sourceNow);
    const auto targetChanges = followableChanges(part.target, targetNow);
    if (!sourceChanges || !targetChanges)
        return false;
    const Table *target = targetNow.table;
    const qsizetype targetSize = target ? target->size() : 0;
    const QList<Record> &sourceRows = rowsOf(sourceNow.table);
    std::vector<Ref> &refs = part.refs;

    // Target rows whose sum or list changes, numbered as the target table was when last
    // seen until its changes are replayed below; and ids no row has that changed.
    std::vector<qint32> touched;
    QStringList touchedIds;
    const auto dirty = replayTableChanges(refs, *sourceChanges, [&](qsizetype s) {
        if (refs[size_t(s)].row >= 0)
            touched.push_back(refs[size_t(s)].row);
    });
    if (!dirty || qsizetype(refs.size()) != sourceRows.size())
        return false;
    for (const qsizetype s : *dirty)
        if (refs[size_t(s)].row >= 0)
            touched.push_back(refs[size_t(s)].row);

    // A save that only rewrote target records (a car's price) leaves every reference as it was.
    bool reshaped = !sourceChanges->isEmpty();
    SourceReader reader(spec);
    for (const TableChange &c : *targetChanges) {
        if (c.kind != TableChange::replaced)
            reshaped = true;
        if (c.kind == TableChange::appended) {
            if (!spec.lists) {
                if (c.at != qsizetype(part.totals.size()))
                    return false;
                part.totals.push_back(0);
            }
            // A source row untouched since keeps its record, so its reference is read there.
            for (size_t s = 0; s < refs.size(); ++s) {
                if (refs[s].row != unresolved)
                    continue;
                const std::optional<QStringView> id = reader.refOf(sourceRows[qsizetype(s)]);
                if (id && *id == c.id) {
                    refs[s].row = qint32(c.at);
                    touched.push_back(qint32(c.at));
                }
            }
        } else if (c.kind == TableChange::removed) {
            if (!spec.lists) {
                if (c.at < 0 || c.at >= qsizetype(part.totals.size()))
                    return false;
                part.totals.erase(part.totals.begin() + c.at);
            }
            bool named = false;
            for (Ref &r : refs) {
                if (r.row == c.at) {
                    r.row = unresolved;
                    named = true;
                } else if (r.row > c.at) {
                    --r.row;
                }
            }
            for (qint32 &t : touched) {
                if (t == c.at)
                    t = noRef;
                else if (t > c.at)
                    --t;
            }
            if (named)
                touchedIds.append(c.id);
        }
    }
    if (!spec.lists && qsizetype(part.totals.size()) != targetSize)
        return false;

    for (const qsizetype s : *dirty) {
        Ref ref;
        if (const std::optional<QStringView> id = reader.refOf(sourceRows[s])) {
            const qsizetype t = target ? target->rowOf(*id) : -1;
            ref.row = t >= 0 ? qint32(t) : unresolved;
            if (t >= 0)
                touched.push_back(qint32(t));
            else
                touchedIds.append(id->toString());
        }
        refs[size_t(s)] = ref;
    }

    part.source = sourceNow;
    part.target = targetNow;
    if (!reshaped)
        return true;
    std::vector<char> isTouched(size_t(targetSize), 0);
    for (const qint32 t : touched)
        if (t >= 0 && t < targetSize)
            isTouched[size_t(t)] = 1;
    if (spec.lists)
        makeLists(part);
    else if (!touched.empty())
        sumRows(part, spec, isTouched);
    part.unresolvedMade = false;
    part.unresolvedTotals.clear();
    part.unresolvedLists.clear();
    if (spec.touched != Touched::none) {
        const QList<Record> &targetRows = rowsOf(target);
        for (qsizetype t = 0; t < targetSize; ++t)
            if (isTouched[size_t(t)])
                note(spec.touched, targetRows[t].id);
        for (const QString &id : std::as_const(touchedIds))
            note(spec.touched, id);
    }
    return true;
}

void DerivedIndex::sumRows(Part &part, const PartSpec &spec, const std::vector<char> &only)
{
    for (size_t t = 0; t < only.size(); ++t)
        if (only[t])
            part.totals[t] = 0;
    const QList<Record> &rows = rowsOf(part.source.table);
    SourceReader reader(spec);
    for (size_t s = 0; s < part.refs.size(); ++s) {
        const qint32 t = part.refs[s].row;
        if (t < 0 || !only[size_t(t)])
            continue;
        reader.refOf(rows[qsizetype(s)]);
        part.totals[size_t(t)] += reader.weight();
    }
}

void DerivedIndex::makeLists(Part &part)
{
    // Counted per target row, then placed in table order.
    const size_t targetSize = part.target.table ? size_t(part.target.table->size()) : 0;
    std::vector<qint32> &start = part.listStart;
    start.assign(targetSize + 1, 0);
    for (const Ref &r : part.refs)
        if (r.row >= 0)
            ++start[size_t(r.row) + 1];
    for (size_t t = 1; t <= targetSize; ++t)
        start[t] += start[t - 1];
    part.list.resize(size_t(start[targetSize]));
    for (size_t s = 0; s < part.refs.size(); ++s)
        if (const qint32 t = part.refs[s].row; t >= 0)
            part.list[size_t(start[size_t(t)]++)] = qint32(s);
    // Each start moved to the end of its row's run, which is the start of the next one.
    for (size_t t = targetSize; t > 0; --t)
        start[t] = start[t - 1];
    start[0] = 0;
}

void DerivedIndex::makeUnresolved(Part &part, const PartSpec &spec)
{
    part.unresolvedMade = true;
    const QList<Record> &rows = rowsOf(part.source.table);
    SourceReader reader(spec);
    for (size_t s = 0; s < part.refs.size(); ++s) {
        if (part.refs[s].row != unresolved)
            continue;
        const std::optional<QStringView> id = reader.refOf(rows[qsizetype(s)]);
        if (!id)
            continue;
        if (spec.lists)
            part.unresolvedLists[id->toString()].push_back(qint32(s));
        else
            part.unresolvedTotals[id->toString()] += reader.weight();
    }
}

DerivedIndex::Part &DerivedIndex::part(Part &p, const PartSpec &spec)
{
    if (!p.built)
        build(p, spec);
    return p;
}

qsizetype DerivedIndex::targetRowOf(const Part &part, const Record &record) const
{
    const Table *table = part.target.table;
    if (!table)
        return -1;
    // A record of the table is found by its place, any other by its id.
    const QList<Record> &rows = table->records();
    const std::less_equal<const Record *> atOrAfter;
    if (!rows.isEmpty() && atOrAfter(rows.constData(), &record) && !atOrAfter(rows.constData() + rows.size(), &record))
        return &record - rows.constData();
    return table->rowOf(record.id);
}

double DerivedIndex::totalOf(Part &p, const PartSpec &spec, const Record &record)
{
    Part &ready = part(p, spec);
    if (const qsizetype row = targetRowOf(ready, record); row >= 0)
        return ready.totals[size_t(row)];
    if (!ready.unresolvedMade)
        makeUnresolved(ready, spec);
    return ready.unresolvedTotals.value(record.id, 0.0);
}

std::span<const qint32> DerivedIndex::listOf(Part &ready, const PartSpec &spec, qsizetype row, const QString &id)
{
    if (row >= 0) {
        const qint32 from = ready.listStart[size_t(row)];
        return std::span<const qint32>(ready.list).subspan(size_t(from), size_t(ready.listStart[size_t(row) + 1] - from));
    }
    if (!ready.unresolvedMade)
        makeUnresolved(ready, spec);
    const auto it = ready.unresolvedLists.constFind(id);
    return it == ready.unresolvedLists.cend() ? std::span<const qint32>() : std::span<const qint32>(*it);
}

QList<const Record *> DerivedIndex::dealRecords(std::span<const qint32> rows) const
{
    QList<const Record *> out;
    const QList<Record> &deals = rowsOf(m_dealCars.source.table);
    for (const qint32 at : rows)
        out.append(&deals[at]);
    return out;
}

std::span<const qint32> DerivedIndex::activeDealRowsOfCar(const Record &car)
{
    Part &ready = part(m_dealCars, dealCarsSpec);
    return listOf(ready, dealCarsSpec, targetRowOf(ready, car), car.id);
}

std::span<const qint32> DerivedIndex::activeDealRowsOfCar(const QString &carId)
{
    Part &ready = part(m_dealCars, dealCarsSpec);
    return listOf(ready, dealCarsSpec, ready.target.table ? ready.target.table->rowOf(carId) : -1, carId);
}

const Record *DerivedIndex::firstActiveDealOfCar(const Record &car)
{
    const std::span<const qint32> rows = activeDealRowsOfCar(car);
    return rows.empty() ? nullptr : &rowsOf(m_dealCars.source.table)[rows.front()];
}

QList<const Record *> DerivedIndex::activeDealsOfCar(const Record &car)
{
    return dealRecords(activeDealRowsOfCar(car));
}

QList<const Record *> DerivedIndex::activeDealsOfCar(const QString &carId)
{
    return dealRecords(activeDealRowsOfCar(carId));
}

double DerivedIndex::refurbCostOfCar(const Record &car)
{
    return totalOf(m_costs, costsSpec, car);
}

double DerivedIndex::receivedOfDeal(const Record &deal)
{
    return totalOf(m_payments, paymentsSpec, deal);
}

qint64 DerivedIndex::activeDealCountOfCustomer(const Record &customer)
{
    return qint64(totalOf(m_dealCustomers, dealCustomersSpec, customer));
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
        if (!activeDealRowsOfCar(car).empty())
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

const LeadMatchIndex &DerivedIndex::leadMatch()
{
    if (!m_leadMatchBuilt)
        buildLeadMatch();
    return m_leadMatch;
}
