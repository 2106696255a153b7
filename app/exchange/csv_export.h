#pragma once

// CSV files of a collection or a report: a byte-order mark, commas, LF line ends, cells
// quoted where needed and disarmed where a spreadsheet would read them as formulas.

#include "model/definitions.h"

#include <QCoroTask>

class AppController;
class FileDialogs;

QString escapeCsvCell(const Value &value);
QString csvText(const QList<Value> &headers, const QList<QList<Value>> &rows);

// The whole collection in store order: "Number" for a numbered one, the field labels,
// the computed columns.
QString collectionCsvText(const AppController &controller, const CollectionDefinition &collection);
// A report row as written: dates as "yyyy-MM-dd", everything else as it is.
QList<Value> csvRowValues(const QList<Value> &row);
// "Stock aging" gives stock-aging.csv.
QString reportCsvFileName(const QString &title);
QString reportCsvText(const TableData &table);

// Offer the file in the save dialog; false when cancelled. A failure to write throws.
QCoro::Task<bool> exportCollectionCsv(FileDialogs &dialogs, const AppController &controller, QString collectionKey);
QCoro::Task<bool> exportReportCsv(FileDialogs &dialogs, const ReportDefinition &report, TableData table);
