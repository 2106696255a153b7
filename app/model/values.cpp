#include "model/values.h"

#include <QHash>

#include <mutex>

namespace {
// Lists of more names than this are a record's own: this program's records carry a few
// dozen fields.
constexpr qsizetype maxSharedNames = 128;
// Once the shared lists hold this many names, new lists are own lists: a document with
// many differently named records costs what its records cost, and no more after them.
constexpr qsizetype maxAllSharedNames = qsizetype(1) << 16;
// Up to this many names a list is scanned; a longer one finds a name by hashing.
constexpr qsizetype maxScannedNames = 32;

struct Registry {
    std::mutex mutex;
    QHash<QList<QString>, const FieldKeys *> lists;
    qsizetype names = 0;
};

Registry &registry()
{
    static Registry *r = new Registry; // lives as long as the lists it hands out
    return *r;
}
} // namespace

FieldKeys::FieldKeys(QList<QString> names, bool shared) : m_names(std::move(names)), m_shared(shared)
{
    m_utf8.reserve(size_t(m_names.size()));
    for (const QString &name : std::as_const(m_names))
        m_utf8.push_back(name.toStdString());
    if (m_names.size() > maxScannedNames) {
        m_places = std::make_unique<QHash<QStringView, qsizetype>>();
        m_places->reserve(m_names.size());
        for (qsizetype i = 0; i < m_names.size(); ++i)
            m_places->insert(QStringView(std::as_const(m_names)[i]), i);
    }
}

FieldKeys::~FieldKeys() = default;

FieldKeys::Ref FieldKeys::of(const QList<QString> &names)
{
    if (names.size() > maxSharedNames)
        return Ref(new FieldKeys(names, false));
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (const FieldKeys *found = r.lists.value(names))
        return Ref(found);
    if (r.names + names.size() > maxAllSharedNames && !names.isEmpty())
        return Ref(new FieldKeys(names, false));
    const FieldKeys *made = new FieldKeys(names, true);
    r.lists.insert(names, made);
    r.names += names.size();
    return Ref(made);
}

const FieldKeys *FieldKeys::empty()
{
    static const FieldKeys *none = of({}).get();
    return none;
}

FieldKeys::Ref FieldKeys::with(const QString &name) const
{
    if (m_shared) {
        std::lock_guard lock(registry().mutex);
        for (const auto &[added, list] : m_extended)
            if (added == name)
                return Ref(list);
    }
    QList<QString> names = m_names;
    names.append(name);
    Ref list = of(names);
    if (m_shared && list->isShared()) {
        std::lock_guard lock(registry().mutex);
        // A handful of follow-on lists per list; records edited by the same forms share them.
        if (m_extended.size() < 16)
            m_extended.emplace_back(name, list.get());
    }
    return list;
}

FieldKeys::Ref FieldKeys::without(qsizetype index) const
{
    QList<QString> names = m_names;
    names.removeAt(index);
    return of(names);
}

qsizetype NamePlaces::placeOrAppend(QList<QString> &names, const QString &name)
{
    if (names.size() < maxScannedNames) {
        const qsizetype at = names.indexOf(name);
        if (at >= 0)
            return at;
        names.append(name);
        return -1;
    }
    // The names' characters stay where they are while the list grows, so views of them
    // stay good.
    for (; m_indexed < names.size(); ++m_indexed)
        m_places.insert(QStringView(std::as_const(names)[m_indexed]), m_indexed);
    if (const auto found = m_places.constFind(QStringView(name)); found != m_places.cend())
        return *found;
    names.append(name);
    m_places.insert(QStringView(std::as_const(names).back()), m_indexed++);
    return -1;
}

void ValuesBuilder::add(const QString &name, Value value)
{
    const qsizetype at = m_places.placeOrAppend(m_names, name);
    if (at >= 0)
        m_values[at] = std::move(value);
    else
        m_values.append(std::move(value));
}

Values ValuesBuilder::take()
{
    Values values(FieldKeys::of(m_names), std::move(m_values));
    m_names.clear();
    m_values.clear();
    m_places.clear();
    return values;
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
    if (m_values.size() != o.m_values.size())
        return false;
    if (m_keys.get() != o.m_keys.get() && m_keys->names() != o.m_keys->names())
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        if (!(m_values[i] == o.m_values[i]))
            return false;
    return true;
}
