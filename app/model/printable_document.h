#pragma once

// A printed document described as data only: no pages, fonts or positions. Callers build
// one per print; the document layer lays it out and prints it as given (not translated).

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

using DocumentRow = std::pair<QString, QString>; // label, value

struct DocumentTable {
    std::optional<QString> title;     // none prints no heading
    QList<QString> headers;           // their number is the column count
    QList<QList<QString>> rows;       // each exactly as many cells as headers
    std::optional<QList<QString>> totalsRow;
    QSet<int> numericColumns;         // right-aligned columns
};

struct PrintableDocument {
    QString title;
    QString number;
    QString date;
    QList<DocumentRow> rows;
    QList<DocumentTable> tables;
    QList<DocumentRow> totals;
    QString note;
    QList<QString> signatureLabels;
};
