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

// One row as read from a file, blank rows already left out. Only the cells that hold
// text are kept (in column order), so a wide but sparse row costs its own cells only;
// `width` counts every cell the row had, up to the column limit.
struct RawRow {
    std::vector<std::pair<int, QString>> cells;
    int width = 0;
};
using RawRows = std::vector<RawRow>;

// One data row: its non-empty trimmed cells by column.
struct ImportRow {
    std::vector<std::pair<int, QString>> cells;
    // The cell of a column, or the empty text.
    QString at(int column) const;
};

struct ImportTable {
    QStringList headers;
    std::vector<ImportRow> rows;
    // The column of each header name; of two coinciding names the later column wins.
    QHash<QString, int> columnOf;

    // The trimmed cell of a row under a header; the empty text for a name that is no header.
    QString value(const ImportRow &row, const QString &header) const;
};

ImportTable readImportTable(const QByteArray &bytes, const QString &name);
// Whether the bytes start with a ZIP signature (a workbook, whatever its name says).
bool hasZipSignature(const QByteArray &bytes);
QString decodeImportText(const QByteArray &bytes);
QChar detectDelimiter(QStringView text);
RawRows parseCsv(QStringView text);
ImportTable buildImportTable(RawRows rawRows);
QStringList uniqueHeaders(const QStringList &cells);
QString normaliseHeader(const QString &cell, int position);
QString normaliseKey(QStringView text);
bool isNonBlank(QStringView cell);
