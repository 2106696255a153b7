#pragma once

// Lookups behind the dealership's derived values. Screens ask for a status or a balance
// per row, so instead of scanning every deal for every car, each store gets one set of
// maps built in a single pass per collection. A part is built on the first question
// and then follows the few records a save changes (the table's change log), falling back
// to a build when many changed or the store was reset. Sums are made again over the
// records of the one key they belong to, in table order, so every result equals the one
// of a plain scan.

#include "model/record.h"
#include "model/record_store.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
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

    // Active deals whose "car" is the id, as rows of the deals table in table order;
    // nullptr when none.
    const QList<qsizetype> *activeDealRowsOfCar(const QString &carId);
    const Record *firstActiveDealOfCar(const QString &carId);
    QList<const Record *> activeDealsOfCar(const QString &carId);
    double refurbCostOfCar(const QString &carId);
    double receivedOfDeal(const QString &dealId);
    qint64 activeDealCountOfCustomer(const QString &customerId);
    const LeadMatchIndex &leadMatch();

    // For figures kept across changes: a mark of the index's present state, and the cars
    // and deals whose values changed since a mark. Nothing when that is not known (a part
    // was built again), and the caller makes its figures afresh.
    quint64 version() const { return m_version; }
    std::optional<DerivedChanges> changesSince(quint64 version) const;

private:
    // A table as a part of the index last saw it.
    struct TableStamp {
        const Table *table = nullptr;
        quint64 generation = 0;
        bool operator==(const TableStamp &) const = default;
    };
    TableStamp stampOf(const QString &collection) const;

    // Sums of the amounts of one table's records per the id they reference (payments per
    // deal, costs per car).
    struct SumPart {
        struct Group {
            double total = 0;
            QList<qsizetype> rows; // in table order
        };
        bool built = false;
        TableStamp stamp;
        std::vector<std::optional<QString>> refAt; // per row of the table
        QHash<QString, Group> groups;
    };
    struct DealRefs { // of an active deal; none of a cancelled one
        std::optional<QString> car, customer;
    };
    struct DealsPart {
        bool built = false;
        TableStamp stamp;
        std::vector<DealRefs> refsAt; // per row of the deals table
        QHash<QString, QList<qsizetype>> activeByCar;
        QHash<QString, qint64> activeByCustomer;
    };
    enum class Touched { car, deal };

    DerivedIndex() = default;
    void bind(const RecordStore &store);
    void refresh(const RecordStore &store);
    void clear();
    void forgetChanges();
    void note(Touched kind, const QString &id);

    void buildSums(SumPart &part, const QString &collection, QStringView refField);
    bool followSums(SumPart &part, const Table &table, const QList<TableChange> &changes, QStringView refField,
                    Touched kind);
    void buildDeals();
    bool followDeals(const Table &table, const QList<TableChange> &changes);
    void buildLeadMatch();
    SumPart &payments();
    SumPart &costs();
    DealsPart &deals();

    const RecordStore *m_store = nullptr;
    quint64 m_uid = 0;
    quint64 m_generation = 0;
    quint64 m_resets = 0;
    quint64 m_lastUse = 0;

    DealsPart m_deals;
    SumPart m_costs;
    SumPart m_payments;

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
