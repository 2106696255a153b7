#pragma once

#include "model/definitions.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <optional>

class AppController;

// What the on-screen card of a computed table shows.
struct TableCard {
    bool empty = true;             // no data rows: only "Nothing to show yet."
    QString emptyText;
    QStringList headers;           // translated
    QList<bool> numericColumns;    // right-aligned columns
    QList<QStringList> rows;       // one text per header
    std::optional<QStringList> totals;
};

// True when the row has a value at the index and it is a number.
bool isNumericColumn(int index, const QList<Value> &row);
TableCard buildTableCard(const AppController &controller, const TableData &data);

// The table card for QML.
class TableCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool empty READ isEmpty CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QStringList headers READ headers CONSTANT)
    Q_PROPERTY(QVariantList numericColumns READ numericColumns CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(bool hasTotals READ hasTotals CONSTANT)
    Q_PROPERTY(QStringList totals READ totals CONSTANT)

public:
    TableCardModel(TableCard card, QObject *parent = nullptr) : QObject(parent), m_card(std::move(card)) {}

    const TableCard &card() const { return m_card; }
    bool isEmpty() const { return m_card.empty; }
    QString emptyText() const { return m_card.emptyText; }
    QStringList headers() const { return m_card.headers; }
    QVariantList numericColumns() const;
    QVariantList rows() const;
    bool hasTotals() const { return m_card.totals.has_value(); }
    QStringList totals() const { return m_card.totals.value_or(QStringList()); }

private:
    TableCard m_card;
};
