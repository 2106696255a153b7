/*
 * Turns a computed table's data into the texts an on-screen card shows, and serves them to QML as
 * a table model. buildTableCard formats every cell and translates every header once, up front, so
 * data and headerData only look up stored strings. setCard replaces the whole card through a model
 * reset. The totals row, when there is one, sits one past the last data row.
 */
#include "screens/table_card_model.h"

#include "engine/app_controller.h"
#include "text/translate.h"
#include "text/value_formatter.h"

bool isNumericColumn(int index, const QList<Value> &row)
{
    return index >= 0 && index < row.size() && row.at(index).isNumber();
}

namespace {
QStringList cellTexts(const AppController &controller, const TableData &data, const QList<Value> &row)
{
    QStringList out;
    // Each row gets exactly one text per header: a row shorter than the headers is padded with
    // empty texts, and cells beyond the last header are dropped.
    for (int k = 0; k < data.headers.size(); ++k)
        out.append(k < row.size() ? formatComputedValue(controller, row.at(k), data.moneyColumns.contains(k))
                                  : QString());
    return out;
}
} // namespace

TableCard buildTableCard(const AppController &controller, const TableData &data)
{
    TableCard card;
    card.empty = data.rows.isEmpty();
    // An empty card keeps no headers, columns or totals, so columnCount is zero and QML shows only
    // the empty text.
    if (card.empty) {
        card.emptyText = translate(QStringLiteral("Nothing to show yet."));
        return card;
    }
    for (int k = 0; k < data.headers.size(); ++k) {
        card.headers.append(translate(data.headers.at(k)));
        bool numeric = false;
        // A column is numeric as soon as any data row holds a number there; for example, a column
        // missing from row one but holding 3 in row two is numeric. The totals row is not
        // consulted.
        for (const QList<Value> &row : data.rows)
            if (isNumericColumn(k, row)) {
                numeric = true;
                break;
            }
        card.numericColumns.append(numeric);
    }
    for (const QList<Value> &row : data.rows)
        card.rows.append(cellTexts(controller, data, row));
    if (data.totalsRow)
        card.totals = cellTexts(controller, data, *data.totalsRow);
    return card;
}

void TableCardModel::setCard(TableCard card)
{
    // Skipping the reset for an equal card keeps attached views from rebuilding.
    if (card == m_card)
        return;
    beginResetModel();
    m_card = std::move(card);
    endResetModel();
    Q_EMIT cardChanged();
}

int TableCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_card.rows.size()) + (m_card.totals ? 1 : 0);
}

int TableCardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_card.headers.size());
}

QVariant TableCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With two data rows, rows 0 and 1 are data and row 2 is the totals row, which exists only
    // because rowCount adds it when totals are present.
    const bool total = index.row() == m_card.rows.size();
    switch (role) {
    case Qt::DisplayRole: {
        const QStringList &row = total ? *m_card.totals : m_card.rows.at(index.row());
        return row.value(index.column());
    }
    case NumericRole:
        return m_card.numericColumns.value(index.column());
    case TotalRole:
        return total;
    default:
        return {};
    }
}

QVariant TableCardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_card.headers.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_card.headers.at(section);
    case NumericRole:
        return m_card.numericColumns.value(section);
    case TotalRole:
        return false;
    default:
        return {};
    }
}

QHash<int, QByteArray> TableCardModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {NumericRole, "numeric"}, {TotalRole, "total"}};
}
