#pragma once

#include "model/value.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The field names of records, in order. Records of one collection nearly always carry the
// same names in the same order, so each distinct list is made once for the process and
// shared by every record that has it; a list is never changed or freed.
class FieldKeys {
public:
    // The one list holding exactly these names (which must be distinct).
    static const FieldKeys *of(const QList<QString> &names);
    static const FieldKeys *empty();

    qsizetype size() const { return m_names.size(); }
    const QString &at(qsizetype i) const { return m_names[i]; }
    // The name as UTF-8, for readers that compare names with the bytes of a document.
    const std::string &utf8At(qsizetype i) const { return m_utf8[size_t(i)]; }
    const QList<QString> &names() const { return m_names; }
    qsizetype indexOf(QStringView name) const
    {
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return i;
        return -1;
    }

    // This list with one more name at the end, and without the name at an index.
    const FieldKeys *with(const QString &name) const;
    const FieldKeys *without(qsizetype index) const;

private:
    explicit FieldKeys(QList<QString> names);
    QList<QString> m_names;
    std::vector<std::string> m_utf8;
    mutable std::vector<std::pair<QString, const FieldKeys *>> m_extended; // with(), remembered
};

// Field key -> value, in insertion order: the shared key list and one value per key.
class Values {
public:
    using Entry = std::pair<const QString &, const Value &>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        const_iterator(const Values *v, qsizetype i) : m_v(v), m_i(i) {}
        Entry operator*() const { return {m_v->keyAt(m_i), m_v->valueAt(m_i)}; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }

    private:
        const Values *m_v;
        qsizetype m_i;
    };

    Values() = default;
    Values(std::initializer_list<std::pair<QString, Value>> init)
    {
        for (const auto &e : init)
            set(e.first, e.second);
    }
    // Adopts a key list and its values, one per key.
    Values(const FieldKeys *keys, QList<Value> values) : m_keys(keys), m_values(std::move(values)) {}

    const Value *find(QStringView key) const
    {
        const qsizetype i = m_keys->indexOf(key);
        return i < 0 ? nullptr : &m_values[i];
    }
    bool contains(QStringView key) const { return m_keys->indexOf(key) >= 0; }
    Value value(QStringView key, const Value &fallback = Value()) const
    {
        const Value *v = find(key);
        return v ? *v : fallback;
    }
    // Replacing an existing key keeps its place; a new key goes last.
    void set(const QString &key, Value v);
    bool remove(QStringView key);
    void clear()
    {
        m_keys = FieldKeys::empty();
        m_values.clear();
    }

    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    const QString &keyAt(qsizetype i) const { return m_keys->at(i); }
    const Value &valueAt(qsizetype i) const { return m_values[i]; }
    const FieldKeys *keys() const { return m_keys; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_values.size()}; }

    // True while both are copies of one another that neither has changed since.
    bool isSharedWith(const Values &o) const { return m_keys == o.m_keys && m_values.isSharedWith(o.m_values); }

    bool operator==(const Values &o) const;

private:
    const FieldKeys *m_keys = FieldKeys::empty();
    QList<Value> m_values;
};
