#pragma once

#include <QString>

#include <cstring>
#include <string_view>
#include <vector>

// Short texts read from one stored document, each held once: dates, makes, statuses and
// the ids of referenced records repeat across thousands of records, and a shared text
// costs no memory of its own. The pool keeps views into the document's bytes, so it
// lives no longer than they do. Open addressing in one array: a load asks it about a
// million times, and a node per text cost more than the texts.
class TextPool {
public:
    static constexpr size_t maxPooled = 32;

    // The pooled text of plain ASCII bytes (at most maxPooled); hit tells whether it was
    // there already. The reference lasts until the next call.
    const QString &text(std::string_view ascii, bool &hit)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        const quint64 h = hashOf(ascii);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (!slot.used) {
                slot.used = true;
                slot.hash = h;
                slot.bytes = ascii;
                slot.text = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
                ++m_used;
                hit = false;
                return slot.text;
            }
            if (slot.hash == h && slot.bytes == ascii) {
                hit = true;
                return slot.text;
            }
        }
    }

private:
    struct Slot {
        quint64 hash = 0;
        std::string_view bytes;
        QString text;
        bool used = false;
    };

    static quint64 hashOf(std::string_view bytes)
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
        return h ^ (h >> 32);
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots = std::vector<Slot>(old.empty() ? 1024 : old.size() * 2);
        const size_t mask = m_slots.size() - 1;
        for (Slot &s : old) {
            if (!s.used)
                continue;
            size_t i = size_t(s.hash) & mask;
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = std::move(s);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};
