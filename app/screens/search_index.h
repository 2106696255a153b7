#pragma once

// The searched texts of one collection's records, lower-cased, made once per store state so
// that a keystroke tests each record with one substring search instead of formatting every
// field again. It gives exactly the rows of shownRecordIds.

#include "screens/collection_pipeline.h"

#include <QHash>
#include <QList>
#include <QString>

class SearchIndex {
public:
    // Whether the index describes this store as it is now.
    bool isCurrent(const RecordStore &store) const
    {
        return m_built && m_store == &store && m_generation == store.generation();
    }
    // Makes the index current. When only the collection's own table changed since the last
    // build, the texts of the records whose values are untouched are kept.
    void update(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection);
    // Forgets everything (the texts depend on the language too).
    void clear();
    // Whether the index can answer this (lower-cased) query.
    static bool canSearch(const QString &query);
    // shownRecordIds for a store the index is current for.
    QStringList shownRecordIds(const RecordStore &store, const CollectionDefinition &collection,
                               const CollectionListState &state) const;

private:
    struct Entry {
        QString id;
        Values values;  // shares the stored record's values: unchanged while still shared
        QString text;   // title and field texts, each followed by the separator, lower-cased
    };
    static Entry entryOf(const AppDefinition &definition, const RecordStore &store,
                         const CollectionDefinition &collection, const Record &record);

    QList<Entry> m_entries; // in table order
    QHash<QString, qsizetype> m_positionOf;
    const RecordStore *m_store = nullptr;
    quint64 m_generation = 0;
    quint64 m_tableGeneration = 0;
    bool m_built = false;
};
