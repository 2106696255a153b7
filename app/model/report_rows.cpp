/*
 * Turns report rows into CSV-ready values and report titles into CSV file names.
 */
#include "model/report_rows.h"

#include "model/accessors.h"

#include <QRegularExpression>

QList<Value> csvRowValues(const QList<Value> &row)
{
    QList<Value> out;
    out.reserve(row.size());
    for (const Value &v : row)
        out.append(v.isDate() ? Value(isoDate(v.date())) : v);
    return out;
}

QString reportCsvFileName(const QString &title)
{
    // Static, so the pattern is compiled once; lower-casing runs first, so capitals stay letters.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return title.toLower().replace(others, QStringLiteral("-")) + QStringLiteral(".csv");
}
