/*
 * Builds the packed ids once from a table's rows, then answers id lookups with an open-addressing
 * hash table whose slots hold each id's hash and its row plus one. The constructor copies every id
 * into one character array, with a start offset for each row, and inserts the rows in order, so a
 * repeated id keeps its earlier row.
 */
#include "model/packed_ids.h"

#include <QHash>

#include <bit>

namespace {
quint32 hashOf(QStringView id)
{
    return quint32(qHash(id));
}
} // namespace

PackedIds::PackedIds(const QList<Record> &rows)
{
    m_start.reserve(size_t(rows.size()) + 1);
    qsizetype chars = 0;
    for (const Record &r : rows)
        chars += r.id.size();
    m_chars.reserve(size_t(chars));
    for (const Record &r : rows) {
        m_start.push_back(quint32(m_chars.size()));
        m_chars.insert(m_chars.end(), r.id.utf16(), r.id.utf16() + r.id.size());
    }
    m_start.push_back(quint32(m_chars.size()));

    // Up to two thirds full: the slots stay small enough for the cache.
    m_slots.resize(std::bit_ceil(size_t(std::max<qsizetype>(rows.size(), 8)) * 3 / 2));
    // With 1000 rows that is 1500, rounded up to 2048 slots, so mask is 2047; a power of two lets
    // & stand in for a modulus.
    const size_t mask = m_slots.size() - 1;
    for (quint32 row = 0; row < quint32(rows.size()); ++row) {
        const QStringView id = idAt(row);
        const quint32 h = hashOf(id);
        // Linear probing: a taken slot sends the search to the next one, wrapping through mask; at
        // least a third of the slots stay empty, so the loop ends.
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (!s.row) {
                s = Slot{h, row + 1};
                break;
            }
            if (s.hash == h && idAt(s.row - 1) == id)
                break; // an earlier row has the id
        }
    }
}

qsizetype PackedIds::rowOf(QStringView id) const
{
    const quint32 h = hashOf(id);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        // An empty slot ends the probe, because insertion would have placed the id there.
        if (!s.row)
            return -1;
        if (s.hash == h && idAt(s.row - 1) == id)
            return qsizetype(s.row - 1);
    }
}
