#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Document key -> digest of its text as last synchronised, in the order keys were first
// recorded. Hashed, since a full store holds a hundred thousand of them; implicitly shared,
// so a worker may read a copy while the run records into this one.
class SyncShadow {
public:
    const QByteArray *find(const QString &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.cend() ? nullptr : &it->digest;
    }
    void set(const QString &key, QByteArray digest)
    {
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            it->digest = std::move(digest);
            return;
        }
        m_order.append(key);
        m_entries.insert(key, Entry{std::move(digest), m_order.size() - 1});
    }
    void remove(const QString &key)
    {
        if (m_entries.remove(key) && m_order.size() > 2 * m_entries.size() + 64)
            compact();
    }
    // Room for n keys, so that recording them never rehashes a large table at once.
    void reserve(qsizetype n)
    {
        m_entries.reserve(n);
        m_order.reserve(n);
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Calls f(key, digest) in order.
    template<class F>
    void forEach(F &&f) const
    {
        for (qsizetype i = 0; i < m_order.size(); ++i) {
            const auto it = m_entries.constFind(m_order[i]);
            if (it != m_entries.cend() && it->pos == i)
                f(m_order[i], it->digest);
        }
    }

private:
    struct Entry {
        QByteArray digest;
        qsizetype pos;
    };
    void compact()
    {
        QList<QString> order;
        forEach([&order](const QString &key, const QByteArray &) { order.append(key); });
        m_order = order;
        for (qsizetype i = 0; i < m_order.size(); ++i)
            m_entries[m_order[i]].pos = i;
    }

    QHash<QString, Entry> m_entries;
    QList<QString> m_order; // removed keys stay until compacted; an entry's pos says which is live
};
