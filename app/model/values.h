#pragma once

#include "model/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>

#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The field names of records, in order. Records of one collection nearly always carry the
// same names in the same order, so such a list is made once for the process and shared by
// every record that has it; a shared list is never changed or freed. A list that is long, or
// one made once the shared lists hold many names (documents we did not write may carry any
// names), is a record's own: counted, and freed with the last record holding it.
class FieldKeys {
public:
    // A hold on a list: it keeps an own list alive; shared lists need no count.
    class Ref {
    public:
        Ref() noexcept : m_p(FieldKeys::empty()) {}
        Ref(const FieldKeys *p) noexcept : m_p(p) { retain(); }
        Ref(const Ref &o) noexcept : m_p(o.m_p) { retain(); }
        // What is moved from holds the empty list, so it stays a list of its own size.
        Ref(Ref &&o) noexcept : m_p(std::exchange(o.m_p, FieldKeys::empty())) {}
        Ref &operator=(const Ref &o) noexcept
        {
            Ref(o).swap(*this);
            return *this;
        }
        Ref &operator=(Ref &&o) noexcept
        {
            Ref(std::move(o)).swap(*this);
            return *this;
        }
        ~Ref() { release(); }
        void swap(Ref &o) noexcept { std::swap(m_p, o.m_p); }

        const FieldKeys *get() const { return m_p; }
        const FieldKeys *operator->() const { return m_p; }
        const FieldKeys &operator*() const { return *m_p; }

    private:
        void retain() const
        {
            if (!m_p->m_shared)
                m_p->m_refs.fetch_add(1, std::memory_order_relaxed);
        }
        void release() const
        {
            if (!m_p->m_shared && m_p->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
                delete m_p;
        }
        const FieldKeys *m_p;
    };

    // The list holding exactly these names (which must be distinct): the shared one where
    // there is or may be one, else a new own list.
    static Ref of(const QList<QString> &names);
    static const FieldKeys *empty();

    ~FieldKeys();
    FieldKeys(const FieldKeys &) = delete;
    FieldKeys &operator=(const FieldKeys &) = delete;

    // Shared lists live as long as the process: only they may be remembered by address.
    bool isShared() const { return m_shared; }
    qsizetype size() const { return m_names.size(); }
    const QString &at(qsizetype i) const { return m_names[i]; }
    // The name as UTF-8, for readers that compare names with the bytes of a document.
    const std::string &utf8At(qsizetype i) const { return m_utf8[size_t(i)]; }
    const QList<QString> &names() const { return m_names; }
    qsizetype indexOf(QStringView name) const
    {
        if (m_places)
            return m_places->value(name, -1);
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return i;
        return -1;
    }

    // This list with one more name at the end, and without the name at an index.
    Ref with(const QString &name) const;
    Ref without(qsizetype index) const;

private:
    FieldKeys(QList<QString> names, bool shared);
    QList<QString> m_names;
    std::vector<std::string> m_utf8;
    std::unique_ptr<QHash<QStringView, qsizetype>> m_places; // a long list's names, by place
    const bool m_shared;
    mutable std::atomic<qsizetype> m_refs{0}; // holds on an own list
    mutable std::vector<std::pair<QString, const FieldKeys *>> m_extended; // with(), remembered
};

// The places of distinct names being gathered from outside input, found in time linear in
// their count however many there are.
class NamePlaces {
public:
    // The place of the name in names, or -1 after appending it there. The names must only
    // ever grow at the end between calls (until clear()).
    qsizetype placeOrAppend(QList<QString> &names, const QString &name);
    void clear()
    {
        m_places.clear();
        m_indexed = 0;
    }

private:
    QHash<QStringView, qsizetype> m_places; // once there are more names than a scan pays for
    qsizetype m_indexed = 0;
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
    Values(FieldKeys::Ref keys, QList<Value> values) : m_keys(std::move(keys)), m_values(std::move(values)) {}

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
    const FieldKeys *keys() const { return m_keys.get(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_values.size()}; }

    // True while both are copies of one another that neither has changed since.
    bool isSharedWith(const Values &o) const
    {
        return m_keys.get() == o.m_keys.get() && m_values.isSharedWith(o.m_values);
    }

    bool operator==(const Values &o) const;

private:
    FieldKeys::Ref m_keys;
    QList<Value> m_values;
};

// Gathers the members of an object read from outside in time linear in their count: a
// repeated name keeps its first place and takes the later value.
class ValuesBuilder {
public:
    void add(const QString &name, Value value);
    Values take();

private:
    QList<QString> m_names;
    QList<Value> m_values;
    NamePlaces m_places;
};
