#pragma once

// Lookups behind the dealership's derived values. Screens ask for a status or a balance
// per row, so instead of scanning every deal for every car, each store gets one set of
// lookups built in a single pass per collection. A reference (a cost's car, a deal's car
// or customer, a payment's deal) is resolved once to the row of the record it names, and
// the sums and lists are kept per row of that table, so a question about a record of the
// table is answered by its place without hashing its id. A part is built on the first
// question and then follows the few records a save changes in both tables (their change
// logs), falling back to a build when many changed or the store was reset. Sums are made
// again over the records of the one row they belong to, in table order, so every result
// equals the one of a plain scan.

#include "model/record.h"
#include "model/record_store.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// An on-hand car as lead matching needs it.
struct LeadMatchCar {
    QString makeLower;
    QString modelFirstWordLower;
    double asking = 0;
    QString title;
};

// On-hand cars, in table order, reachable by the texts a lead's wants must contain.
struct LeadMatchIndex {
    std::vector<LeadMatchCar> cars;
    QHash<QString, std::vector<int>> positionsByKey; // non-empty make or first model word
    std::vector<int> matchAnything;                  // empty make or empty first word
    qsizetype longestKey = 0;
};

// The derived values that changed over some changes of the store.
struct DerivedChanges {
    QSet<QString> cars;  // active deals or refurbishment cost
    QSet<QString> deals; // received
};

class DerivedIndex {
public:
    // The index of the store, current for its present generation. Valid until the store
    // changes; callers do not keep it across changes.
    static DerivedIndex &of(const RecordStore &store);

    // Each question about a record takes either a record of its table, found by its place,
    // or any record or id, found by the id; an id no record has is answered as well (the
    // records that name it).

    // Active deals whose "car" is the car's id, as rows of the deals table in table order.
    std::span<const qint32> activeDealRowsOfCar(const Record &car);
    std::span<const qint32> activeDealRowsOfCar(const QString &carId);
    const Record *firstActiveDealOfCar(const Record &car);
    QList<const Record *> activeDealsOfCar(const Record &car);
    QList<const Record *> activeDealsOfCar(const QString &carId);
    double refurbCostOfCar(const Record &car);
    double receivedOfDeal(const Record &deal);
    qint64 activeDealCountOfCustomer(const Record &customer);
    const LeadMatchIndex &leadMatch();

    // For figures kept across changes: a mark of the index's present state, and the cars
    // and deals whose values changed since a mark. Nothing when that is not known (a part
    // was built again), and the caller makes its figures afresh.
    quint64 version() const { return m_version; }
    std::optional<DerivedChanges> changesSince(quint64 version) const;

    // Which reference field of which records a part resolves, what it keeps per row of the
    // table referenced, and which of the changes above its changes make.
    enum class Touched { car, deal, none };
    struct PartSpec;

private:
    // A table as a part of the index last saw it.
    struct TableStamp {
        const Table *table = nullptr;
        quint64 generation = 0;
        bool operator==(const TableStamp &) const = default;
    };
    TableStamp stampOf(const QString &collection) const;

    // The reference of each row of the source table: the row of the target table its id
    // names, noRef (no text, or a record the part does not count) or unresolved (an id no
    // target row has).
    static constexpr qint32 noRef = -1;
    static constexpr qint32 unresolved = -2;
    struct Ref {
        qint32 row = noRef;
    };
    struct Part {
        bool built = false;
        TableStamp source, target;
        std::vector<Ref> refs;               // per source row
        std::vector<double> totals;          // sums: per target row
        std::vector<qint32> listStart, list; // lists: the source rows of target row t are
                                             // list[listStart[t] .. listStart[t + 1]]
        // The same for the ids no target row has, made when first asked.
        bool unresolvedMade = false;
        QHash<QString, double> unresolvedTotals;
        QHash<QString, std::vector<qint32>> unresolvedLists;
    };
    DerivedIndex() = default;
    void bind(const RecordStore &store);
    void refresh(const RecordStore &store);
    void clear();
    void forgetChanges();
    void note(Touched kind, const QString &id);

    void build(Part &part, const PartSpec &spec);
    bool follow(Part &part, const PartSpec &spec);
    void sumRows(Part &part, const PartSpec &spec, const std::vector<char> &only);
    void makeLists(Part &part);
    void makeUnresolved(Part &part, const PartSpec &spec);
    Part &part(Part &p, const PartSpec &spec);
    qsizetype targetRowOf(const Part &part, const Record &record) const;
    double totalOf(Part &part, const PartSpec &spec, const Record &record);
    std::span<const qint32> listOf(Part &part, const PartSpec &spec, qsizetype row, const QString &id);
    QList<const Record *> dealRecords(std::span<const qint32> rows) const;
    void buildLeadMatch();

    const RecordStore *m_store = nullptr;
    quint64 m_uid = 0;
    quint64 m_generation = 0;
    quint64 m_resets = 0;
    quint64 m_lastUse = 0;

    Part m_dealCars;      // active deals per car: lists
    Part m_dealCustomers; // active deals per customer: counts
    Part m_costs;         // costs per car: sums
    Part m_payments;      // payments per deal: sums

    bool m_leadMatchBuilt = false;
    TableStamp m_leadCarsStamp, m_leadDealsStamp;
    LeadMatchIndex m_leadMatch;

    // What the parts' changes touched, the latest first out; every change after
    // m_changesFrom is among them.
    struct Change {
        quint64 version;
        Touched kind;
        QString id;
    };
    QList<Change> m_changes;
    quint64 m_version = 0;
    quint64 m_changesFrom = 0;

    friend struct DerivedIndexSlots;
};
