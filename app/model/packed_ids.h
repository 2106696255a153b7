#pragma once

// The ids of a table's rows packed side by side, for resolving many references at once. A
// lookup through the table's own index reads the row and the characters of its id, which
// lie scattered over the heap: two cache misses for each of tens of thousands of
// references. Packed, the ids of a large table fit in the cache, and reading them once in
// order costs less than those misses.

#include "model/record.h"

#include <QList>
#include <QStringView>

#include <vector>

class PackedIds {
public:
    explicit PackedIds(const QList<Record> &rows);

    // The row with this id (the first, should two have it), or -1.
    qsizetype rowOf(QStringView id) const;

private:
    struct Slot {
        quint32 hash = 0;
        quint32 row = 0; // the row plus one; 0 for an empty slot
    };
    QStringView idAt(quint32 row) const
    {
        return QStringView(m_chars.data() + m_start[row], qsizetype(m_start[row + 1] - m_start[row]));
    }

    std::vector<Slot> m_slots; // a power of two, at most two thirds of them used
    std::vector<quint32> m_start; // per row, where its id begins in m_chars; one more at the end
    std::vector<char16_t> m_chars;
};
