#pragma once

#include <QList>
#include <QString>

#include <utility>

// A small insertion-ordered map keyed by text. Records hold a dozen or two values, so a
// linear scan beats hashing; the list is implicitly shared, so copying a record is cheap.
template<class T>
class OrderedMap {
public:
    using Entry = std::pair<QString, T>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> init)
    {
        for (const auto &e : init)
            set(e.first, e.second);
    }

    const T *find(QStringView key) const
    {
        for (const auto &e : m_entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    T value(QStringView key, const T &fallback = T()) const
    {
        const T *v = find(key);
        return v ? *v : fallback;
    }
    // Replacing an existing key keeps its place; a new key goes last.
    void set(const QString &key, T v)
    {
        for (auto &e : m_entries)
            if (e.first == key) {
                e.second = std::move(v);
                return;
            }
        m_entries.append(Entry(key, std::move(v)));
    }
    // A key known not to be there yet (the names of one object read whole): no scan, so
    // building a map of many keys costs as many steps.
    void append(const QString &key, T v) { m_entries.append(Entry(key, std::move(v))); }
    bool remove(QStringView key)
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first == key) {
                m_entries.removeAt(i);
                return true;
            }
        return false;
    }
    void clear() { m_entries.clear(); }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }
    const QList<Entry> &entries() const { return m_entries; }

    bool operator==(const OrderedMap &o) const { return m_entries == o.m_entries; }

private:
    QList<Entry> m_entries;
};
