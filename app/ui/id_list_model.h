#pragma once

// The base of every list the screens show: rows keyed by record id (or another stable key).
// Given the next rows it applies the difference by id, rows removed, inserted and moved one
// at a time, so a view keeps its scroll position, focus and typed text across a save or a
// sync; it resets only when the difference is bigger than a reset.

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <qqmlregistration.h>

class IdListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Rows as positions into a list of ids: a subset of a big table costs no copied id.
    struct IdRows {
        QStringList ids;
        QList<qsizetype> positions;
        static IdRows of(QStringList ids);
    };
    // How the next rows relate to the shown ones. `ascending` and `descending` promise that
    // both are positions into the same id list, each sorted that way: the kept rows are then
    // found without hashing an id.
    enum class Order { any, ascending, descending };

    explicit IdListModel(QObject *parent = nullptr);

    int count() const { return int(m_rows.positions.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    const QString &idAt(qsizetype row) const { return m_rows.ids[m_rows.positions[row]]; }
    // The id of the row, empty outside the rows.
    Q_INVOKABLE QString idOfRow(int row) const;
    // The row of the id, -1 when not shown.
    int rowOfId(const QString &id) const;
    QStringList ids() const;

Q_SIGNALS:
    void countChanged();

protected:
    const IdRows &shownRows() const { return m_rows; }
    // Shows these rows with a reset: for a new source, where no row is the same as before.
    void resetRows(IdRows rows);
    void applyRows(IdRows next, Order order = Order::any);
    void applyIds(const QStringList &ids) { applyRows(IdRows::of(ids)); }
    // dataChanged for the shown rows among these ids, one signal per run of rows.
    void reportChanged(const QSet<QString> &ids);
    void reportAllChanged();
    // A row's data held by the subclass is no longer needed: the row left, or a reset for
    // another id list dropped every row.
    virtual void forgetRow(const QString &id) { Q_UNUSED(id); }
    virtual void forgetAllRows() {}

private:
    void applyChanges(IdRows next, const QList<qsizetype> &rowInNext, const std::vector<bool> &keep);

    IdRows m_rows;
};
