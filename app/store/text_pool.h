#pragma once

#include "model/text_arena.h"
#include "model/value.h"

#include <cstring>
#include <string_view>
#include <vector>

// Short texts read from one stored document, each held once: dates, makes, statuses and
// the ids of referenced records repeat across thousands of records, and a shared text
// costs no memory of its own. The pool keeps views into the document's bytes, so it
// lives no longer than they do. Open addressing over a small array of positions: a load
// asks it about a million times, and the memory of a larger table is fresh memory to
// touch. The texts are made in the document's arena.
class TextPool {
public:
    static constexpr size_t maxPooled = 32;

    explicit TextPool(TextArena &arena) : m_arena(arena) {}

    // The pooled text of plain ASCII bytes (at most maxPooled); hit tells whether it was
    // there already. The reference lasts until the next call.
    const Value &text(std::string_view ascii, bool &hit)
    {
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const quint32 h = hashOf(ascii);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.entry) {
                m_entries.push_back({ascii, m_arena.value(ascii)});
                slot = {h, quint32(m_entries.size())};
                hit = false;
                return m_entries.back().text;
            }
            if (slot.hash == h) {
                const Entry &entry = m_entries[slot.entry - 1];
                if (entry.bytes == ascii) {
                    hit = true;
                    return entry.text;
                }
            }
        }
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 entry = 0; // the entry's position plus one; 0 for an empty slot
    };
    struct Entry {
        std::string_view bytes;
        Value text;
    };

    static quint32 hashOf(std::string_view bytes)
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ull;
        quint64 h = bytes.size() * k;
        size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            quint64 word;
            std::memcpy(&word, bytes.data() + i, 8);
            h = (h ^ word) * k;
            h ^= h >> 29;
        }
        quint64 tail = 0;
        if (i < bytes.size())
            std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
        h = (h ^ tail) * k;
        return quint32(h >> 32) ^ quint32(h);
    }

    void grow()
    {
        m_slots.assign(m_slots.empty() ? 1024 : m_slots.size() * 2, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            const quint32 h = hashOf(m_entries[e].bytes);
            size_t i = h & mask;
            while (m_slots[i].entry)
                i = (i + 1) & mask;
            m_slots[i] = {h, quint32(e + 1)};
        }
    }

    TextArena &m_arena;
    std::vector<Slot> m_slots; // a power of two, at most half of them used
    std::vector<Entry> m_entries;
};
