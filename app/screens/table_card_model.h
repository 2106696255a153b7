#pragma once

#include "model/definitions.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <qqmlregistration.h>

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
    bool operator==(const TableCard &) const = default;
};

// True when the row has a value at the index and it is a number.
bool isNumericColumn(int index, const QList<Value> &row);
TableCard buildTableCard(const AppController &controller, const TableData &data);

// The table card for QML: the data rows, then the totals row when there is one; the headers
// as horizontal header data. Roles: display (the text), numeric (a right-aligned column),
// total (the totals row).
class TableCardModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the record screens")
    Q_PROPERTY(bool empty READ isEmpty NOTIFY cardChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY cardChanged)
    Q_PROPERTY(bool hasTotals READ hasTotals NOTIFY cardChanged)

public:
    enum Role { NumericRole = Qt::UserRole + 1, TotalRole };
    Q_ENUM(Role)

    explicit TableCardModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    TableCardModel(TableCard card, QObject *parent = nullptr) : QAbstractTableModel(parent), m_card(std::move(card)) {}

    const TableCard &card() const { return m_card; }
    // Shows another card; an equal one changes nothing.
    void setCard(TableCard card);
    bool isEmpty() const { return m_card.empty; }
    QString emptyText() const { return m_card.emptyText; }
    bool hasTotals() const { return m_card.totals.has_value(); }
    Q_INVOKABLE bool isNumericColumn(int column) const { return m_card.numericColumns.value(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void cardChanged();

private:
    TableCard m_card;
};
