#include "ui/row_list_model.h"

#include <QSet>

RowListModel::RowListModel(QByteArrayList roleNames, QObject *parent)
    : IdListModel(parent), m_roleNames(std::move(roleNames))
{
}

void RowListModel::setRows(const QList<Row> &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    QHash<QString, QVariantList> values;
    values.reserve(rows.size());
    for (const Row &row : rows) {
        Q_ASSERT(row.values.size() == m_roleNames.size());
        // Ids are unique within one list; a repeated one keeps its first row.
        if (values.contains(row.id))
            continue;
        ids.append(row.id);
        values.insert(row.id, row.values);
    }
    // The views read the new values while the rows move; rows shown before and after whose
    // values changed are reported once the ids are in place.
    QSet<QString> changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto held = m_values.constFind(it.key());
        if (held != m_values.cend() && *held != it.value())
            changed.insert(it.key());
        m_values.insert(it.key(), it.value());
    }
    applyIds(ids);
    m_values = std::move(values);
    reportChanged(changed);
}

QVariant RowListModel::value(int row, const QByteArray &role) const
{
    const qsizetype at = m_roleNames.indexOf(role);
    if (row < 0 || row >= count() || at < 0)
        return {};
    return m_values.value(idAt(row)).value(at);
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype at = role - Qt::UserRole;
    if (at < 0 || at >= m_roleNames.size())
        return {};
    return m_values.value(idAt(index.row())).value(at);
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        names.insert(Qt::UserRole + int(i), m_roleNames.at(i));
    return names;
}
