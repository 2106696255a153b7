#pragma once

#include "model/record.h"

#include <QList>
#include <QStringView>

#include <vector>

// The positions of a table's rows by id, for O(1) lookup. Open addressing over positions:
// the ids are not copied, they are read from the rows themselves, so every lookup and
// change is given the rows. A load indexes over a hundred thousand records at once, and a
// node per id cost more than the ids.
class IdIndex {
public:
    void reserve(qsizetype count);
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // The position of the row with this id, or -1.
    qsizetype find(const QList<Record> &rows, QStringView id) const;
    // Indexes rows[at] unless a row has its id already: -1 when it was indexed, else the
    // position of the row that has the id.
    qsizetype insert(const QList<Record> &rows, qsizetype at);
    // Before rows[at] is taken away: forgets it, and every later position moves down by one.
    void removeAt(const QList<Record> &rows, qsizetype at);
    void clear();

private:
    struct Slot {
        quint32 hash = 0;
        quint32 position = 0; // the row's position plus one; 0 for an empty slot
    };
    static quint32 hashOf(QStringView id);
    void grow();
    size_t home(quint32 hash) const { return hash & (m_slots.size() - 1); }

    std::vector<Slot> m_slots; // a power of two, at most half of them used
    qsizetype m_size = 0;
};
