/*
 * Keeps an open-addressed table with linear probing that maps ids to row positions. Each slot
 * holds a hash and the row position plus one, and ids are compared by reading the rows that are
 * passed in. reserve rebuilds the table at a power of two and insert grows it before it passes
 * half full. removeAt closes the gap by shifting later slots back, then renumbers the positions
 * above the removed row, which is one pass over every slot.
 */
#include "model/id_index.h"

#include <bit>
#include <cstring>
#include <stdexcept>

quint32 IdIndex::hashOf(QStringView id)
{
    constexpr quint64 k = 0x9E3779B97F4A7C15ull;
    const char *bytes = reinterpret_cast<const char *>(id.utf16());
    const size_t n = size_t(id.size()) * sizeof(char16_t);
    // Seeding with the byte length keeps an id apart from the same id padded with zero units,
    // which would otherwise hash the same through the zero-filled tail.
    quint64 h = n * k;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * k;
        h ^= h >> 29;
    }
    quint64 tail = 0;
    if (i < n)
        std::memcpy(&tail, bytes + i, n - i);
    h = (h ^ tail) * k;
    // Folds the 64-bit state into 32 bits, so the high bits also reach the home slot.
    return quint32(h >> 32) ^ quint32(h);
}

void IdIndex::reserve(qsizetype count)
{
    // For example, a count of 100 gives bit_ceil(200) = 256 slots, and a count of 0 gives 16.
    const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(count, 8)) * 2);
    if (wanted <= m_slots.size())
        return;
    // Every entry is placed again because its home slot depends on the table size.
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(wanted));
    for (const Slot &s : old) {
        if (!s.position)
            continue;
        size_t i = home(s.hash);
        while (m_slots[i].position)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = s;
    }
}

void IdIndex::grow()
{
    // Passing the current slot count doubles the table, for example 16 slots become bit_ceil(32) =
    // 32; an empty table gets 16.
    reserve(qsizetype(m_slots.size()));
}

qsizetype IdIndex::find(const QList<Record> &rows, QStringView id) const
{
    // Before the first insert there are no slots, and home() would mask with size minus one.
    if (m_slots.empty())
        return -1;
    const quint32 h = hashOf(id);
    const size_t mask = m_slots.size() - 1;
    // Probing ends because the table is never more than half full, so an empty slot is always
    // reached.
    for (size_t i = home(h);; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (!s.position)
            return -1;
        if (s.hash == h && rows[s.position - 1].id == id)
            return qsizetype(s.position - 1);
    }
}

qsizetype IdIndex::insert(const QList<Record> &rows, qsizetype at)
{
    // Positions are stored plus one in 32 bits, so at + 1 has to fit in a quint32.
    if (quint64(at) >= 0xFFFFFFFFu)
        throw std::length_error("too many records in one collection");
    // Growing before probing keeps the half-full rule after this insert.
    if (size_t(m_size + 1) * 2 > m_slots.size())
        grow();
    const QString &id = rows[at].id;
    const quint32 h = hashOf(id);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = home(h);; i = (i + 1) & mask) {
        Slot &s = m_slots[i];
        if (!s.position) {
            s = Slot{h, quint32(at + 1)};
            ++m_size;
            return -1;
        }
        if (s.hash == h && rows[s.position - 1].id == id)
            return qsizetype(s.position - 1);
    }
}

void IdIndex::removeAt(const QList<Record> &rows, qsizetype at)
{
    const quint32 h = hashOf(rows[at].id);
    const size_t mask = m_slots.size() - 1;
    size_t i = home(h);
    while (m_slots[i].position != quint32(at + 1))
        i = (i + 1) & mask;
    // Later slots of the same run move back into the hole when their home allows it, so
    // every probe still ends at the first empty slot.
    for (size_t j = (i + 1) & mask; m_slots[j].position; j = (j + 1) & mask) {
        const size_t k = home(m_slots[j].hash);
        // Slot j may fill the hole at i only when its home k is outside the cyclic range (i, j].
        // For example, with i=3 and j=5, home 2 moves back, while home 4 stays because it would
        // then sit before its home.
        const bool movable = i <= j ? (k <= i || k > j) : (k <= i && k > j);
        if (movable) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = Slot{};
    --m_size;
    // Every stored position above the removed row is one too high once that row is taken out of
    // the list.
    for (Slot &s : m_slots) {
        if (s.position > quint32(at + 1))
            --s.position;
    }
}

void IdIndex::clear()
{
    m_slots.clear();
    m_size = 0;
}
