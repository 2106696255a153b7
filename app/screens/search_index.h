#pragma once

// The searched texts of one collection's records, lower-cased, so that a keystroke tests each
// record with one substring search instead of formatting every field again. The texts are
// made ahead of the first keystroke, on a pool thread (makeInBackground) or a slice at a time
// (build with a deadline), and are kept across store changes for the records whose values and
// references did not change. It gives exactly the rows of shownRecordPositions.

#include "screens/collection_pipeline.h"
#include "text/value_formatter.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SearchIndex {
public:
    SearchIndex() = default;
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;
    ~SearchIndex();

    // Lines the entries up with the store as it is now: the entries of records whose texts
    // cannot have changed are kept, the others wait to be made. Makes no text.
    void sync(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection);
    // Syncs, then makes waiting texts until the deadline. True when none waits any more.
    // While texts are made in the background, a deadline only takes in what they made.
    bool build(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Syncs, then starts making the waiting texts on a pool thread, from the records' values
    // as they are now, when many wait and they show nothing but those values. True when they are
    // being made so (the caller then needs no slices); what a thread cannot show without
    // the store or the language is left waiting for build.
    bool makeInBackground(const AppDefinition &definition, const RecordStore &store,
                          const CollectionDefinition &collection);
    bool isMakingInBackground() const { return m_job != nullptr; }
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
    // How a field's text is found: formatted every time with the store, the stored text
    // itself, formatted every time from the value alone, or formatted once per distinct value.
    enum class Way { format, storedText, plain, perValue };
    // The texts of one field's distinct values, while they repeat enough to pay.
    struct ValueTexts {
        QHash<QString, QByteArray> ofText;
        QHash<qint64, QByteArray> ofInt;
        QHash<quint64, QByteArray> ofDouble; // by bit pattern
        QHash<bool, QByteArray> ofBool;
        qsizetype lookups = 0;
        qsizetype misses = 0;
    };
    struct FieldPlan {
        QString key;
        Way way = Way::format;
        std::optional<PlainFieldFormat> plain; // money, percent, number and date fields
        bool translated = false;               // choices and toggles: their texts need the language
        // Where the value was in the last record's keys: records of a collection share them.
        const FieldKeys *keys = nullptr;
        qsizetype at = -1;
        ValueTexts texts;
        // The last texts found for stored texts, by where their characters are: records share
        // pooled texts, so most are found without hashing. Only while those texts surely live:
        // forgotten whenever a Maker takes the plan.
        struct Recent {
            const QChar *data = nullptr;
            qsizetype size = -1;
            std::string text;
        };
        std::array<Recent, 4> recent;
    };
    // What one thread reads to make texts. Without a store it runs beside the GUI thread
    // and leaves waiting what needs the store, the definition or the language.
    struct Maker {
        const AppDefinition *definition = nullptr;
        const RecordStore *store = nullptr;
        const CollectionDefinition *collection = nullptr;
        const Table *table = nullptr; // the collection's, with the store
        QString collectionKey;
        bool titleIsField = false;
        ValueFormatter formatter;
        std::string currency; // lowered, as UTF-8
        std::vector<FieldPlan> *fields = nullptr;
        PlainFieldText shown; // reused for every plain value
        std::string scratch;  // reused for every part of a Job
    };
    struct Job;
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
    Maker makerOf(const AppDefinition *definition, const RecordStore *store, const CollectionDefinition &collection,
                  const ValueFormatter &formatter, std::vector<FieldPlan> *fields) const;
    // The record may be null without the store; its values are read from `values`.
    static bool appendText(Maker &maker, const Record *record, const Values &values, std::string &out);
    static bool appendFieldText(Maker &maker, FieldPlan &plan, const Record *record, const Values &values,
                                std::string &out);
    void learnChoices(const AppDefinition &definition, const RecordStore &store, const CollectionDefinition &collection,
                      const ValueFormatter &formatter);
    void startJob(const Table &table);
    void finishJob(const AppDefinition *definition, const RecordStore *store, const CollectionDefinition *collection);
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
    // Making the waiting texts from m_nextWaiting on, on threads; none of them is made
    // elsewhere meanwhile.
    std::shared_ptr<Job> m_job;
    std::vector<Result> m_recent; // newest last
};
