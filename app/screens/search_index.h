#pragma once

// The searched texts of one collection's records, lower-cased, so that a keystroke tests each
// record with one substring search instead of formatting every field again. The texts are
// made ahead of the first keystroke, a slice at a time (build with a deadline), and are kept
// across store changes for the records whose values and references did not change. It gives
// exactly the rows of shownRecordPositions.

#include "screens/collection_pipeline.h"
#include "text/value_formatter.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

class SearchIndex {
public:
    // Lines the entries up with the store as it is now: the entries of records whose texts
    // cannot have changed are kept, the others wait to be made. Makes no text.
    void sync(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection);
    // Syncs, then makes waiting texts until the deadline. True when none waits any more.
    bool build(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Forgets every text (they depend on the language too).
    void clear();
    // Whether the index can answer this (lower-cased) query.
    static bool canSearch(const QString &query);
    // The ids of the table's records, in table order, as of the last sync.
    const QStringList &ids() const { return m_ids; }
    // shownRecordPositions, for a query canSearch accepts; makes the texts still waiting first.
    QList<qsizetype> shownPositions(const AppDefinition &definition, const RecordStore &store,
                                    const CollectionDefinition &collection, const CollectionListState &state);

private:
    // How a field's text is found: formatted every time, the stored text itself, or formatted
    // once per distinct value.
    enum class Way { format, storedText, perValue };
    // The texts of one field's distinct values, while they repeat enough to pay.
    struct ValueTexts {
        QHash<QString, QByteArray> ofText;
        QHash<qint64, QByteArray> ofInt;
        QHash<quint64, QByteArray> ofDouble; // by bit pattern
        qsizetype lookups = 0;
        qsizetype misses = 0;
    };
    struct FieldPlan {
        QString key;
        Way way = Way::format;
        // Where the value was in the last record's keys: records of a collection share them.
        const FieldKeys *keys = nullptr;
        qsizetype at = -1;
        ValueTexts texts;
    };
    struct Entry {
        Values values; // shares the stored record's values: unchanged while still shared
        // Where its text is, in m_texts or in m_partTexts[part]: the title and field texts,
        // each followed by the separator, lower-cased, as UTF-8.
        int part = -1;
        qsizetype offset = 0;
        qsizetype length = -1; // not made yet
        bool made() const { return length >= 0; }
    };
    struct TableMark {
        QString key;
        const Table *table = nullptr;
        quint64 generation = 0;
    };
    enum class Change { none, ownRecords, everything };
    struct Result {
        QString query;
        QString filter;
        QList<qsizetype> positions; // ascending
    };

    void plan(const AppDefinition &definition, const CollectionDefinition &collection);
    Change changeSince(const std::vector<TableMark> &marks, quint64 generation) const;
    void realign(const Table *table, bool keepTexts);
    void appendText(const AppDefinition &definition, const RecordStore &store,
                    const CollectionDefinition &collection, const Record &record, const ValueFormatter &formatter,
                    std::vector<FieldPlan> &fields, std::string &out) const;
    static void appendFieldText(const AppDefinition &definition, const RecordStore &store, const Record &record,
                                const ValueFormatter &formatter, FieldPlan &plan, std::string &out);
    void makeWaitingOnThreads(const AppDefinition &definition, const RecordStore &store,
                              const CollectionDefinition &collection, const Table &table);
    std::string_view textOf(const Entry &entry) const;
    qsizetype textBytes() const;
    void compact();

    // What the entries were lined up with.
    const AppDefinition *m_definition = nullptr;
    QString m_collectionKey;
    quint64 m_storeUid = 0;
    quint64 m_generation = 0;
    std::vector<TableMark> m_marks;
    bool m_synced = false;

    // The collection's searched fields, and the collections whose records their texts read.
    std::vector<FieldPlan> m_fields; // the title's field first when it is one
    bool m_titleIsField = false;
    QStringList m_readCollections;
    bool m_readsItself = false;

    QStringList m_ids;            // in table order
    std::vector<Entry> m_entries; // in table order
    std::string m_texts;          // entries' texts, one after another
    // The texts made on several threads at once, each part's kept as it was made.
    std::vector<std::string> m_partTexts;
    qsizetype m_unusedBytes = 0;  // of texts no entry has any more
    std::vector<qsizetype> m_waiting;
    qsizetype m_nextWaiting = 0;
    std::vector<Result> m_recent; // newest last
};
