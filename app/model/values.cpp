#include "model/values.h"

#include <QHash>

#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QList<QString>, const FieldKeys *> lists;
};

Registry &registry()
{
    static Registry *r = new Registry; // lives as long as the lists it hands out
    return *r;
}
} // namespace

FieldKeys::FieldKeys(QList<QString> names) : m_names(std::move(names))
{
    for (const QString &name : m_names)
        m_utf8.push_back(name.toStdString());
}

const FieldKeys *FieldKeys::of(const QList<QString> &names)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (const FieldKeys *found = r.lists.value(names))
        return found;
    const FieldKeys *made = new FieldKeys(names);
    r.lists.insert(names, made);
    return made;
}

const FieldKeys *FieldKeys::empty()
{
    static const FieldKeys *none = of({});
    return none;
}

const FieldKeys *FieldKeys::with(const QString &name) const
{
    {
        std::lock_guard lock(registry().mutex);
        for (const auto &[added, list] : m_extended)
            if (added == name)
                return list;
    }
    QList<QString> names = m_names;
    names.append(name);
    const FieldKeys *list = of(names);
    std::lock_guard lock(registry().mutex);
    // A handful of follow-on lists per list; records edited by the same forms share them.
    if (m_extended.size() < 16)
        m_extended.emplace_back(name, list);
    return list;
}

const FieldKeys *FieldKeys::without(qsizetype index) const
{
    QList<QString> names = m_names;
    names.removeAt(index);
    return of(names);
}

void Values::set(const QString &key, Value v)
{
    const qsizetype i = m_keys->indexOf(key);
    if (i >= 0) {
        m_values[i] = std::move(v);
        return;
    }
    m_keys = m_keys->with(key);
    m_values.append(std::move(v));
}

bool Values::remove(QStringView key)
{
    const qsizetype i = m_keys->indexOf(key);
    if (i < 0)
        return false;
    m_keys = m_keys->without(i);
    m_values.removeAt(i);
    return true;
}

bool Values::operator==(const Values &o) const
{
    if (m_keys != o.m_keys || m_values.size() != o.m_values.size())
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (!(m_values[i] == o.m_values[i]))
            return false;
    return true;
}
