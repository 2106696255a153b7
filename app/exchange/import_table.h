#pragma once

// Reading an import file into a table: decoding, the delimiter, the CSV dialect, the
// header names and the limits every import file is held to.

#include "model/definitions.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

inline constexpr qsizetype maxImportFileBytes = 15 * 1024 * 1024;
inline constexpr qsizetype maxImportRows = 200000;
// Columns A to XFD; text files are held to the same width as workbooks.
inline constexpr int maxImportColumns = 16384;

// A refusal of an import file. Its message is shown as it is.
class ImportError : public UserError {
public:
    using UserError::UserError;
};

// A file chosen in the open-file dialog: its name without the folder, and its bytes.
struct PickedFile {
    QString name;
    QByteArray bytes;
};

// A cell's text: a stretch of the texts a table was read from. Cells hold no string of
// their own, so a file of a million cells costs no million allocations.
struct CellText {
    qint32 column = 0;
    qint32 length = 0;
    qsizetype start = 0; // into CellTexts::source, or (when negative) ~start into CellTexts::own
};

// The texts the cells point into: the decoded file itself, and the texts made while
// reading (unquoted CSV cells, workbook cells).
struct CellTexts {
    QString source;
    QString own;

    QStringView view(const CellText &cell) const
    {
        return cell.start >= 0 ? QStringView(source).sliced(cell.start, cell.length)
                               : QStringView(own).sliced(~cell.start, cell.length);
    }
    // Appends a text of its own and returns its cell.
    CellText add(int column, QStringView text)
    {
        const qsizetype at = own.size();
        own.append(text);
        return CellText{column, qint32(text.size()), ~at};
    }
};

// One row as read from a file, blank rows already left out. Only the cells that hold
// text are kept (in column order), so a wide but sparse row costs its own cells only;
// `width` counts every cell the row had, up to the column limit.
struct RawRow {
    std::vector<CellText> cells;
    int width = 0;
};
struct RawRows {
    CellTexts texts;
    std::vector<RawRow> rows;
    // The row's cells as texts, empty ones included (tests, tools).
    QStringList cellsOf(const RawRow &row) const;
};

// One data row: its non-empty trimmed cells by column.
struct ImportRow {
    std::vector<CellText> cells;
};

struct ImportTable {
    QStringList headers;
    std::vector<ImportRow> rows;
    // The column of each header name; of two coinciding names the later column wins.
    QHash<QString, int> columnOf;
    CellTexts texts;

    // The trimmed cell of a row under a header; the empty text for a name that is no header.
    QString value(const ImportRow &row, const QString &header) const;
    // The cell of a column, or the empty text.
    QString cell(const ImportRow &row, int column) const;
};

ImportTable readImportTable(const QByteArray &bytes, const QString &name);
// Whether the bytes start with a ZIP signature (a workbook, whatever its name says).
bool hasZipSignature(const QByteArray &bytes);
QString decodeImportText(const QByteArray &bytes);
QChar detectDelimiter(QStringView text);
RawRows parseCsv(const QString &text);
ImportTable buildImportTable(RawRows rawRows);
QStringList uniqueHeaders(const QStringList &cells);
QString normaliseHeader(const QString &cell, int position);
QString normaliseKey(QStringView text);
bool isNonBlank(QStringView cell);
