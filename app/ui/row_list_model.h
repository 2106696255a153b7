#pragma once

// A short list whose rows the screen makes whole at every change (a card's cells, its
// buttons, a record's children): each row has an id and one value per named role. Setting
// new rows applies the difference by id and reports only the rows whose values changed.

#include "ui/id_list_model.h"

#include <QByteArrayList>
#include <QHash>
#include <QVariantList>
#include <qqmlregistration.h>

class RowListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")

public:
    struct Row {
        QString id;
        QVariantList values; // one per role, in the order of the role names
    };

    explicit RowListModel(QByteArrayList roleNames, QObject *parent = nullptr);

    void setRows(const QList<Row> &rows);
    // The value of a role by its name; nothing outside the rows or for an unknown role.
    QVariant value(int row, const QByteArray &role) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QByteArrayList m_roleNames;
    QHash<QString, QVariantList> m_values;
};
