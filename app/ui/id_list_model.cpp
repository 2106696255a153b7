#include "ui/id_list_model.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// More separate inserted or removed runs and moved rows than this and the view is better
// served by a reset (a store swap, a restore, a new sort); a save or a sync touches a
// handful of rows.
constexpr qsizetype maxChanges = 100;

// Flags the entries of `rows` (>= 0) that form a longest increasing run; the other entries
// are the rows that moved.
std::vector<bool> longestIncreasing(const QList<qsizetype> &rows)
{
    std::vector<bool> keep(rows.size(), false);
    std::vector<qsizetype> tailValue; // smallest tail of a run of each length
    std::vector<qsizetype> tailIndex; // index in `rows` of that tail
    std::vector<qsizetype> previous(rows.size(), -1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype p = rows[i];
        if (p < 0)
            continue;
        const auto at = std::lower_bound(tailValue.begin(), tailValue.end(), p);
        const qsizetype length = at - tailValue.begin();
        previous[i] = length > 0 ? tailIndex[length - 1] : -1;
        if (at == tailValue.end()) {
            tailValue.push_back(p);
            tailIndex.push_back(i);
        } else {
            *at = p;
            tailIndex[length] = i;
        }
    }
    for (qsizetype i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = previous[i])
        keep[i] = true;
    return keep;
}
} // namespace

IdListModel::IdRows IdListModel::IdRows::of(QStringList ids)
{
    QList<qsizetype> positions(ids.size());
    std::iota(positions.begin(), positions.end(), 0);
    return {std::move(ids), std::move(positions)};
}

IdListModel::IdListModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &IdListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &IdListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &IdListModel::countChanged);
}

int IdListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QString IdListModel::idOfRow(int row) const
{
    return row >= 0 && row < count() ? idAt(row) : QString();
}

int IdListModel::rowOfId(const QString &id) const
{
    for (qsizetype row = 0; row < m_rows.positions.size(); ++row)
        if (idAt(row) == id)
            return int(row);
    return -1;
}

QStringList IdListModel::ids() const
{
    QStringList out;
    out.reserve(m_rows.positions.size());
    for (qsizetype row = 0; row < m_rows.positions.size(); ++row)
        out.append(idAt(row));
    return out;
}

void IdListModel::resetRows(IdRows rows)
{
    beginResetModel();
    forgetAllRows();
    m_rows = std::move(rows);
    endResetModel();
}

void IdListModel::applyRows(IdRows next, Order order)
{
    const QList<qsizetype> &was = m_rows.positions;
    const qsizetype is = next.positions.size();
    const auto nextIdAt = [&](qsizetype row) -> const QString & { return next.ids[next.positions[row]]; };
    const bool sameIds = order == Order::any
                             ? was.size() == is
                                   && std::equal(was.cbegin(), was.cend(), next.positions.cbegin(),
                                                 [&](qsizetype a, qsizetype b) { return m_rows.ids[a] == next.ids[b]; })
                             : was == next.positions;
    if (sameIds) {
        m_rows = std::move(next);
        return;
    }

    // For each shown row, its row in `next` (-1 when it goes); the kept ones stay in order
    // and the others present in both are moved.
    QList<qsizetype> rowInNext(was.size(), -1);
    std::vector<bool> keep;
    if (order != Order::any) {
        // Both follow the id list's order (or its reverse): the kept rows are the shared ones.
        keep.assign(was.size(), false);
        for (qsizetype a = 0, b = 0; a < was.size() && b < is;) {
            const qsizetype p = was[a];
            const qsizetype q = next.positions[b];
            if (p == q) {
                rowInNext[a] = b++;
                keep[a++] = true;
            } else if (order == Order::descending ? p > q : p < q) {
                ++a;
            } else {
                ++b;
            }
        }
    } else {
        QHash<QString, qsizetype> rowOf;
        rowOf.reserve(is);
        for (qsizetype i = 0; i < is; ++i)
            rowOf.insert(nextIdAt(i), i);
        // An id shown twice is kept once.
        std::vector<bool> taken(is, false);
        for (qsizetype i = 0; i < was.size(); ++i) {
            const qsizetype row = rowOf.value(idAt(i), -1);
            if (row >= 0 && !taken[row]) {
                taken[row] = true;
                rowInNext[i] = row;
            }
        }
        keep = longestIncreasing(rowInNext);
    }

    std::vector<bool> inShown(is, false);
    qsizetype changes = 0;
    for (qsizetype i = 0; i < was.size(); ++i) {
        if (rowInNext[i] >= 0)
            inShown[rowInNext[i]] = true;
        changes += rowInNext[i] < 0 ? (i == 0 || rowInNext[i - 1] >= 0) : !keep[i];
    }
    for (qsizetype i = 0; i < is; ++i)
        changes += !inShown[i] && (i == 0 || inShown[i - 1]);
    if (changes > maxChanges) {
        beginResetModel();
        // Data held by id stays right while the ids are those of the same list.
        if (order == Order::any)
            forgetAllRows();
        m_rows = std::move(next);
        endResetModel();
        return;
    }
    applyChanges(std::move(next), rowInNext, keep);
}

void IdListModel::applyChanges(IdRows next, const QList<qsizetype> &rowInNext, const std::vector<bool> &keep)
{
    // Rows that go, in runs from the end.
    for (qsizetype i = rowInNext.size(); i > 0;) {
        if (rowInNext[i - 1] >= 0) {
            --i;
            continue;
        }
        const qsizetype last = i - 1;
        while (i > 0 && rowInNext[i - 1] < 0)
            --i;
        beginRemoveRows({}, int(i), int(last));
        for (qsizetype r = i; r <= last; ++r)
            forgetRow(idAt(r));
        m_rows.positions.remove(i, last - i + 1);
        endRemoveRows();
    }

    // The rows left, as rows of `next`; from here on the positions are those of its ids.
    QList<qsizetype> shown;
    std::vector<bool> kept;
    for (qsizetype i = 0; i < rowInNext.size(); ++i) {
        if (rowInNext[i] < 0)
            continue;
        shown.append(rowInNext[i]);
        kept.push_back(keep[i]);
    }
    for (qsizetype k = 0; k < shown.size(); ++k)
        m_rows.positions[k] = next.positions[shown[k]];
    m_rows.ids = next.ids;
    std::vector<bool> isKept(next.positions.size(), false);
    std::vector<bool> isShown(next.positions.size(), false);
    for (qsizetype k = 0; k < shown.size(); ++k) {
        isShown[shown[k]] = true;
        isKept[shown[k]] = kept[k];
    }

    // Each row of `next` in turn goes right after the one before it: a kept row is there
    // already, a moved row is moved there, a run of new rows is inserted there.
    qsizetype at = 0;
    for (qsizetype i = 0; i < next.positions.size();) {
        if (!isShown[i]) {
            qsizetype end = i;
            while (end < next.positions.size() && !isShown[end])
                ++end;
            const qsizetype n = end - i;
            beginInsertRows({}, int(at), int(at + n - 1));
            QList<qsizetype> added(n);
            std::iota(added.begin(), added.end(), i);
            shown.insert(at, n, 0);
            std::copy(added.cbegin(), added.cend(), shown.begin() + at);
            m_rows.positions.insert(at, n, 0);
            std::copy(next.positions.cbegin() + i, next.positions.cbegin() + end, m_rows.positions.begin() + at);
            endInsertRows();
            at += n;
            i = end;
            continue;
        }
        qsizetype from = isKept[i] ? at : 0;
        while (shown[from] != i)
            ++from;
        if (isKept[i] || from == at) {
            at = from + 1;
        } else {
            beginMoveRows({}, int(from), int(from), {}, int(at));
            shown.move(from, from < at ? at - 1 : at);
            m_rows.positions.move(from, from < at ? at - 1 : at);
            endMoveRows();
            at = from < at ? at : at + 1;
        }
        ++i;
    }
    // Not QList's ==: Qt 6.4 compares two empty lists with memcmp on null pointers.
    Q_ASSERT(std::ranges::equal(m_rows.positions, next.positions));
    m_rows.positions = std::move(next.positions);
}

void IdListModel::reportChanged(const QSet<QString> &changed)
{
    if (changed.isEmpty())
        return;
    qsizetype first = -1;
    for (qsizetype i = 0; i <= count(); ++i) {
        const bool rowChanged = i < count() && changed.contains(idAt(i));
        if (rowChanged && first < 0)
            first = i;
        if (!rowChanged && first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(i) - 1));
            first = -1;
        }
    }
}

void IdListModel::reportAllChanged()
{
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1));
}
