/*
 * Builds CSV text from a collection's records or from a report table and hands it to the save
 * dialog. collectionCsvText and reportCsvText first gather a header list and rows of Values,
 * csvText writes a byte-order mark and joins each row through appendRow, and every cell passes
 * through escapeCsvCell. That function empties nulls and non-finite doubles, writes dates as ISO
 * text, puts an apostrophe before text that starts like a formula, and quotes text holding
 * separators. The export tasks build the whole text before awaiting saveBytesWithDialog.
 */
#include "exchange/csv_export.h"

#include "engine/app_controller.h"
#include "exchange/file_dialogs.h"
#include "model/accessors.h"
#include "text/value_formatter.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// True when the whole text, apart from surrounding spaces, is a signed decimal with an optional
// fraction and exponent, or NaN or Infinity; "-12.5" and "+1e3" match, "-A1" does not.
bool readsAsDecimalNumber(const QString &text)
{
    static const QRegularExpression number(
        u"^\\s*[+-]?(?:(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|NaN|Infinity)\\s*$"_s);
    return number.match(text).hasMatch();
}

// Cells are joined by commas and the row ends with a bare LF, never CRLF.
void appendRow(QString &out, const QList<Value> &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += u',';
        out += escapeCsvCell(cells[i]);
    }
    out += u'\n';
}
} // namespace

QString escapeCsvCell(const Value &value)
{
    if (value.isNull())
        return {};
    if (value.isNumber()) {
        // Only doubles can be NaN or infinite; such a value becomes an empty cell rather than
        // text.
        if (value.isDouble() && !std::isfinite(value.toDouble()))
            return {};
        return value.textForm();
    }
    QString text = value.isDate() ? isoDate(value.date()) : value.textForm();
    if (!text.isEmpty()) {
        const char16_t first = text[0].unicode();
        const bool risky = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
        // "=SUM(A1)" becomes "'=SUM(A1)", while "-5" stays as it is; the apostrophe is added
        // before quoting, so it lands inside any quotes.
        if (risky && !readsAsDecimalNumber(text))
            text.prepend(u'\'');
    }
    // A tab or semicolon is quoted too: a spreadsheet that splits on them would otherwise
    // see the rest of the cell as a new one, where the guard does not reach.
    if (text.contains(u'"') || text.contains(u',') || text.contains(u'\r') || text.contains(u'\n')
        || text.contains(u';') || text.contains(u'\t')) {
        // Inner quotes are doubled before the cell is wrapped: a"b becomes "a""b".
        text.replace(u"\""_s, u"\"\""_s);
        text = u'"' + text + u'"';
    }
    return text;
}

QString csvText(const QList<Value> &headers, const QList<QList<Value>> &rows)
{
    QString out;
    // U+FEFF is the byte-order mark; saveBytesWithDialog encodes it in UTF-8 with the rest of the
    // text.
    out += QChar(0xFEFF);
    appendRow(out, headers);
    for (const QList<Value> &row : rows)
        appendRow(out, row);
    return out;
}

QString collectionCsvText(const AppController &controller, const CollectionDefinition &collection)
{
    const RecordStore &store = controller.store();
    QList<Value> headers;
    // Header and row building must stay in the same order (number, fields, computed columns), or
    // cells would land under the wrong headers.
    if (collection.numberPrefix)
        headers.append(u"Number"_s);
    for (const FieldDefinition &field : collection.fields)
        headers.append(field.label);
    for (const ComputedColumnDefinition &column : collection.computedColumns)
        headers.append(column.label);
    QList<QList<Value>> rows;
    // A collection with no table in the store still gives a file holding only the header row.
    if (const Table *table = store.findTable(collection.key)) {
        rows.reserve(table->size());
        for (const Record &record : *table) {
            QList<Value> row;
            if (collection.numberPrefix)
                row.append(textValue(record, u"number"));
            for (const FieldDefinition &field : collection.fields) {
                // Numeric field types keep their raw number; every other type is written as its
                // formatted text.
                if (field.type == FieldType::number || field.type == FieldType::money || field.type == FieldType::percent)
                    row.append(numberValue(record, field.key));
                else
                    row.append(formatFieldValue(controller, record, field.key));
            }
            for (const ComputedColumnDefinition &column : collection.computedColumns) {
                const Value value = column.compute(record, store);
                row.append(value.isDate() ? Value(isoDate(value.date())) : value);
            }
            rows.append(std::move(row));
        }
    }
    return csvText(headers, rows);
}

QList<Value> csvRowValues(const QList<Value> &row)
{
    QList<Value> values;
    values.reserve(row.size());
    for (const Value &value : row)
        values.append(value.isDate() ? Value(isoDate(value.date())) : value);
    return values;
}

QString reportCsvFileName(const QString &title)
{
    // Applied after lower-casing, so each run of other characters becomes one hyphen; "(Q1) Sales"
    // gives "-q1-sales.csv".
    static const QRegularExpression others(u"[^a-z0-9]+"_s);
    return title.toLower().replace(others, u"-"_s) + u".csv"_s;
}

QString reportCsvText(const TableData &table)
{
    QList<Value> headers;
    for (const QString &header : table.headers)
        headers.append(header);
    QList<QList<Value>> rows;
    // The extra slot is for the totals row, which is written last.
    rows.reserve(table.rows.size() + 1);
    for (const QList<Value> &row : table.rows)
        rows.append(csvRowValues(row));
    if (table.totalsRow)
        rows.append(csvRowValues(*table.totalsRow));
    return csvText(headers, rows);
}

QCoro::Task<bool> exportCollectionCsv(FileDialogs &dialogs, const AppController &controller, QString collectionKey)
{
    const CollectionDefinition &collection = collectionDefinitionOf(controller.definition(), collectionKey);
    // Built before the dialog opens: the file shows the store as it was when chosen.
    QString text = collectionCsvText(controller, collection);
    QString name = collection.key + u".csv"_s;
    co_return co_await saveBytesWithDialog(dialogs, std::move(name), std::move(text));
}

QCoro::Task<bool> exportReportCsv(FileDialogs &dialogs, const ReportDefinition &report, TableData table)
{
    QString text = reportCsvText(table);
    QString name = reportCsvFileName(report.title);
    co_return co_await saveBytesWithDialog(dialogs, std::move(name), std::move(text));
}
