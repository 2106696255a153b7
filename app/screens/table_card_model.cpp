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
    if (card.empty) {
        card.emptyText = translate(QStringLiteral("Nothing to show yet."));
        return card;
    }
    for (int k = 0; k < data.headers.size(); ++k) {
        card.headers.append(translate(data.headers.at(k)));
        bool numeric = false;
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

QVariantList TableCardModel::numericColumns() const
{
    QVariantList out;
    for (bool b : m_card.numericColumns)
        out.append(b);
    return out;
}

QVariantList TableCardModel::rows() const
{
    QVariantList out;
    for (const QStringList &r : m_card.rows)
        out.append(QVariant(r));
    return out;
}
