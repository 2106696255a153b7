#pragma once

// The first worksheet of an XLSX workbook as import rows, read with streaming XML passes.

#include "exchange/import_table.h"

#include <QSet>

#include <vector>

class XlsxZipReader;

ImportTable readXlsxTable(const QByteArray &bytes);
RawRows readXlsxRows(const QByteArray &bytes);

// One part as the XML reader takes it: its UTF-8 bytes, or the text decoded from them.
struct XlsxPart {
    bool isText = false;
    QByteArray utf8;
    QString text;
};
// A part's bytes ready for the XML reader (decoded as UTF-8, malformed sequences
// replaced); refuses document type and entity declarations before anything is parsed.
XlsxPart xlsxPart(QByteArray entryBytes);
// The workbook's shared strings, one after another in one text. A cell that uses one points
// into that text, so a string repeated by many cells costs its length once.
struct SharedStrings {
    QString text;
    std::vector<qsizetype> starts{0}; // where each string starts, then where the last ends
    qsizetype count() const { return qsizetype(starts.size()) - 1; }
};
SharedStrings readSharedStrings(XlsxZipReader &reader);
QSet<int> readDateStyles(XlsxZipReader &reader);
RawRows readWorksheetRows(const XlsxPart &sheetText, SharedStrings sharedStrings, const QSet<int> &dateStyles,
                          bool date1904);

// A date-styled serial as "yyyy-MM-dd"; anything else unchanged.
QString serialToIsoDate(const QString &text, bool date1904);
// The column of a cell reference (A = 0), 1048576 past the counting limit, -1 without letters.
int columnIndexOf(QStringView reference);
// A relationship target as an archive path.
QString resolveSheetTarget(const QString &target);
