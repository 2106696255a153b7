#pragma once

// The searched texts of one collection's records, lower-cased, made once per store state so
// that a keystroke tests each record with one substring search instead of formatting every
// field again. It gives exactly the rows of shownRecordIds.

#include "screens/collection_pipeline.h"

#include <QList>
#include <QString>

class SearchIndex {
public:
    // Whether the index describes this store as it is now.
    bool isCurrent(const RecordStore &store) const
    {
        return m_built && m_store == &store && m_generation == store.generation();
    }
    void build(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection);
    void clear();
    // Whether the index can answer this (lower-cased) query.
    static bool canSearch(const QString &query);
    // shownRecordIds for a store the index is current for.
    QStringList shownRecordIds(const RecordStore &store, const CollectionDefinition &collection,
                               const CollectionListState &state) const;

private:
    // Per record in table order: its title and field texts, each followed by the separator.
    QList<QString> m_texts;
    const RecordStore *m_store = nullptr;
    quint64 m_generation = 0;
    bool m_built = false;
};
