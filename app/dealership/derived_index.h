#pragma once

// Lookups behind the dealership's derived values. Screens ask for a status or a balance
// per row, so instead of scanning every deal for every car, each store gets one set of
// maps built in a single pass per collection. The maps are rebuilt lazily, part by part,
// on the first question after the store's generation changes, and they accumulate in
// table order, so every result equals the one of a plain scan.

#include "model/record.h"
#include "model/record_store.h"

#include <QHash>
#include <QList>
#include <QString>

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

class DerivedIndex {
public:
    // The index of the store, current for its present generation. Valid until the store
    // changes; callers do not keep it across changes.
    static DerivedIndex &of(const RecordStore &store);

    // Active deals whose "car" is the id, in table order; nullptr when none.
    const QList<const Record *> *activeDealsOfCar(const QString &carId);
    double refurbCostOfCar(const QString &carId);
    double receivedOfDeal(const QString &dealId);
    qint64 activeDealCountOfCustomer(const QString &customerId);
    const LeadMatchIndex &leadMatch();

private:
    // A table as a part of the index last saw it: a part is built again only when one of
    // the tables it reads has changed since.
    struct TableStamp {
        const Table *table = nullptr;
        quint64 generation = 0;
        bool operator==(const TableStamp &) const = default;
    };
    TableStamp stampOf(const QString &collection) const;

    DerivedIndex() = default;
    void bind(const RecordStore &store);
    void refresh(const RecordStore &store);
    void clear();
    void buildDeals();
    void buildCosts();
    void buildPayments();
    void buildLeadMatch();

    const RecordStore *m_store = nullptr;
    quint64 m_uid = 0;
    quint64 m_generation = 0;
    quint64 m_resets = 0;
    quint64 m_lastUse = 0;
    TableStamp m_dealsStamp, m_costsStamp, m_paymentsStamp, m_carsStamp;

    bool m_dealsBuilt = false;
    QHash<QString, QList<const Record *>> m_activeDealsByCar;
    QHash<QString, qint64> m_activeDealsByCustomer;

    bool m_costsBuilt = false;
    QHash<QString, double> m_refurbByCar;

    bool m_paymentsBuilt = false;
    QHash<QString, double> m_receivedByDeal;

    bool m_leadMatchBuilt = false;
    LeadMatchIndex m_leadMatch;

    friend struct DerivedIndexSlots;
};
