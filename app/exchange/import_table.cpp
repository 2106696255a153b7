/*
 * Turns the bytes of a picked file into an ImportTable. readImportTable checks emptiness and size,
 * sends xlsx-named or zip-signed data to readXlsxTable, refuses .xls, and decodes other data as
 * UTF-16LE, UTF-8 or Latin-1 before parseCsv splits it into RawRows, which buildImportTable turns
 * into headers and rows. A cell is a CellText: a column, a length, and a start that is either a
 * position in the shared source text (non-negative) or a bitwise complement (negative), as
 * trimmedCell's arithmetic shows. Cells are stored in increasing column order and empty ones are
 * not stored, which ImportTable::cell's binary search relies on.
 */
#include "exchange/import_table.h"

#include "exchange/xlsx_reader.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
bool endsWith(const QString &lowerName, QLatin1StringView suffix)
{
    return lowerName.endsWith(suffix);
}

// Skips the two-byte mark; an odd trailing byte is dropped, so 7 bytes give (7 - 2) / 2 = 2
// characters.
QString utf16LittleEndian(const QByteArray &bytes)
{
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData()) + 2;
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = qFromLittleEndian<quint16>(in + 2 * i);
    return text;
}

// Gathers the rows of one parseCsv call.
class CsvRows {
public:
    // Keeps a reference, so the RawRows must outlive this object.
    explicit CsvRows(RawRows &out) : m_out(out) {}

    // A cell taken as it stands in the text.
    void endCell(qsizetype start, qsizetype length)
    {
        // Cells past maxImportColumns are dropped and the width stops growing, but the rest of the
        // row is still read.
        if (m_row.width < maxImportColumns) {
            // An empty cell is not stored but still advances the width, so "a,,b" gives cells at
            // columns 0 and 2 and a width of 3.
            if (length > 0) {
                const QStringView text = QStringView(m_out.texts.source).sliced(start, length);
                m_nonBlank = m_nonBlank || isNonBlank(text);
                m_row.cells.push_back(CellText{m_row.width, qint32(length), start});
            }
            ++m_row.width;
        }
    }
    // A cell made while reading (it held quotes).
    void endCell(const QString &made)
    {
        if (m_row.width < maxImportColumns) {
            if (!made.isEmpty()) {
                m_nonBlank = m_nonBlank || isNonBlank(made);
                m_row.cells.push_back(m_out.texts.add(m_row.width, made));
            }
            ++m_row.width;
        }
    }

    void endRow()
    {
        // A row whose cells are all blank or white space is never stored.
        if (m_nonBlank) {
            // The check runs before the push, so up to maxImportRows + 1 stored rows pass, the
            // header row included, and the next non-blank row throws.
            if (qsizetype(m_out.rows.size()) > maxImportRows)
                throw ImportError(u"The file has more than 200000 rows."_s);
            m_out.rows.push_back(std::move(m_row));
        }
        // Rows of one file are mostly alike: room for as many cells as the last one had.
        const size_t room = m_row.cells.size();
        m_row = RawRow();
        m_row.cells.reserve(room);
        m_nonBlank = false;
    }

private:
    RawRows &m_out;
    RawRow m_row;
    bool m_nonBlank = false;
};

// The cell without the white space at its edges, as QString::trimmed() takes it.
CellText trimmedCell(const CellTexts &texts, CellText cell)
{
    const QStringView view = texts.view(cell);
    qsizetype from = 0;
    qsizetype to = view.size();
    while (from < to && view[from].isSpace())
        ++from;
    while (to > from && view[to - 1].isSpace())
        --to;
    // Either kind of start moves forward by the same amount: a negative start is complemented,
    // shifted and complemented back.
    if (cell.start >= 0)
        cell.start += from;
    else
        cell.start = ~(~cell.start + from);
    cell.length = qint32(to - from);
    return cell;
}
} // namespace

QStringList RawRows::cellsOf(const RawRow &row) const
{
    // Gives a dense list of the row's width, with an empty string for each cell that was not
    // stored.
    QStringList cells(row.width);
    for (const CellText &cell : row.cells)
        cells[cell.column] = texts.view(cell).toString();
    return cells;
}

QString ImportTable::cell(const ImportRow &row, int column) const
{
    // Binary search relies on the cells being sorted by column; a column with no stored cell gives
    // an empty string.
    const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                     [](const CellText &cell, int c) { return cell.column < c; });
    return it != row.cells.end() && it->column == column ? texts.view(*it).toString() : QString();
}

QString ImportTable::value(const ImportRow &row, const QString &header) const
{
    // The header must be the normalised, de-duplicated form held in headers; any other text finds
    // no column.
    const auto it = columnOf.constFind(header);
    return it == columnOf.cend() ? QString() : cell(row, *it);
}

// Any data carrying one of these signatures goes to the xlsx reader, whatever the file is named.
bool hasZipSignature(const QByteArray &bytes)
{
    // Local file header, empty archive, spanned archive.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06") || bytes.startsWith("PK\x07\x08");
}

ImportTable readImportTable(const QByteArray &bytes, const QString &name)
{
    if (bytes.isEmpty())
        throw ImportError(u"The file is empty."_s);
    // Checked here too because the bytes may come from somewhere other than readPickedFile.
    if (bytes.size() > maxImportFileBytes)
        throw ImportError(u"The file is larger than 15 MB."_s);
    const QString lower = name.toLower();
    if (endsWith(lower, ".xlsx"_L1) || endsWith(lower, ".xlsm"_L1) || hasZipSignature(bytes))
        return readXlsxTable(bytes);
    // Reached only without a zip signature, so an .xls name on zip data is read as xlsx.
    if (endsWith(lower, ".xls"_L1))
        throw ImportError(u"Old .xls files are not supported. Save the file as .xlsx or .csv."_s);
    const QString text = decodeImportText(bytes);
    // A text file has no NUL characters; records full of them help nobody.
    if (text.contains(QChar(u'\0')))
        throw ImportError(u"The file is not a text file."_s);
    return buildImportTable(parseCsv(text));
}

QString decodeImportText(const QByteArray &bytes)
{
    // Only the little-endian mark FF FE is recognised; everything else is taken as UTF-8 or
    // Latin-1.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        return utf16LittleEndian(bytes);
    QByteArrayView rest(bytes);
    if (rest.size() >= 3 && rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // A second mark stays in the text, as any other character would.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(rest);
    if (!utf8.hasError())
        return text;
    // Invalid UTF-8 makes the whole input Latin-1, one character per byte, with the UTF-8 mark
    // already removed.
    return QString::fromLatin1(rest);
}

QChar detectDelimiter(QStringView text)
{
    // The first 8 lines; a CR before the LF belongs to the line break.
    qsizetype end = 0;
    for (int line = 0; line < 8; ++line) {
        const qsizetype lf = text.indexOf(u'\n', end);
        if (lf < 0) {
            end = text.size();
            break;
        }
        end = lf + 1;
    }
    const QStringView sample = text.first(end);
    std::array<qsizetype, 3> counts{0, 0, 0};
    bool quoted = false;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        const char16_t c = sample[i].unicode();
        // A doubled quote is skipped as one escaped quote, so only single quotes toggle;
        // delimiters inside quotes are not counted.
        if (c == u'"') {
            if (i + 1 < sample.size() && sample[i + 1] == u'"')
                ++i;
            else
                quoted = !quoted;
        } else if (!quoted) {
            if (c == u',')
                ++counts[0];
            else if (c == u';')
                ++counts[1];
            else if (c == u'\t')
                ++counts[2];
        }
    }
    // A tie goes to the earlier of comma, semicolon, tab.
    int best = 0;
    // Counts of {3, 3, 5} choose tab; a sample with no delimiter at all gives {0, 0, 0} and
    // chooses comma.
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    static constexpr char16_t delimiters[] = {u',', u';', u'\t'};
    return QChar(delimiters[best]);
}

// A single pass splits the text into rows and cells, so a line break inside quotes stays in the
// cell because quoted mode looks only for quotes. `making` marks a cell that holds quotes and is
// built in `made`; `runStart` marks the part not yet copied into it. So "a""b",c gives a"b and c,
// and text after a closing quote joins the cell: "ab"c gives abc.
RawRows parseCsv(const QString &text)
{
    RawRows out;
    out.texts.source = text;
    const char16_t delimiter = detectDelimiter(text).unicode();
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    CsvRows rows(out);
    // A cell without quotes is a stretch of the text; one with quotes is made in `made`.
    QString made;
    bool making = false;
    bool quoted = false;
    qsizetype cellStart = 0;
    qsizetype runStart = 0; // the stretch not yet copied into `made`
    auto takeRun = [&](qsizetype end) {
        if (end > runStart)
            made.append(QStringView(data + runStart, end - runStart));
    };
    auto endCell = [&](qsizetype end, bool lastOfRow) {
        if (making) {
            takeRun(end);
            // The CR of a CRLF is removed only from the last cell of a row.
            if (lastOfRow && made.endsWith(u'\r'))
                made.chop(1);
            rows.endCell(made);
            made.clear();
            making = false;
        } else {
            qsizetype length = end - cellStart;
            if (lastOfRow && length > 0 && data[end - 1] == u'\r')
                --length;
            rows.endCell(cellStart, length);
        }
        // The next cell starts just past the delimiter or line feed that ended this one.
        cellStart = runStart = end + 1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (quoted) {
            if (c != u'"')
                continue;
            takeRun(i);
            if (i + 1 < n && data[i + 1] == u'"') {
                made.append(u'"');
                ++i;
            } else {
                quoted = false;
            }
            runStart = i + 1;
        } else if (c == u'"') {
            if (!making) {
                making = true;
                // A quote in the middle of a cell starts copying from the cell's own start, so
                // x"y" gives xy.
                runStart = cellStart;
            }
            takeRun(i);
            quoted = true;
            runStart = i + 1;
        } else if (c == delimiter) {
            endCell(i, false);
        } else if (c == u'\n') {
            endCell(i, true);
            rows.endRow();
        }
    }
    // Flushes the last cell and row; after a final LF this row is empty and endRow drops it as
    // blank.
    endCell(n, true);
    rows.endRow();
    return out;
}

ImportTable buildImportTable(RawRows rawRows)
{
    std::vector<RawRow> &raw = rawRows.rows;
    // Counts only non-blank rows, since CsvRows stored no blank ones.
    if (raw.size() < 2)
        throw ImportError(u"The file needs a header row and at least one data row."_s);
    ImportTable table;
    table.texts = std::move(rawRows.texts);
    // The header row's width sets the table's width; header cells left empty become "columnN" in
    // normaliseHeader.
    QStringList cells(raw.front().width);
    for (const CellText &cell : raw.front().cells)
        cells[cell.column] = table.texts.view(cell).trimmed().toString();
    table.headers = uniqueHeaders(cells);
    for (int i = 0; i < table.headers.size(); ++i)
        table.columnOf.insert(table.headers[i], i);
    const int width = int(table.headers.size());
    table.rows.reserve(raw.size() - 1);
    for (size_t r = 1; r < raw.size(); ++r) {
        // The row's own cells become the import row's, trimmed in place.
        std::vector<CellText> rowCells = std::move(raw[r].cells);
        bool nonBlank = false;
        size_t kept = 0;
        for (const CellText &cell : rowCells) {
            const CellText trimmed = trimmedCell(table.texts, cell);
            if (trimmed.length == 0)
                continue;
            nonBlank = true;
            // A cell beyond the header width is dropped but still makes the row non-blank, so such
            // a row is kept even if it has no cells left.
            if (cell.column < width)
                rowCells[kept++] = trimmed;
        }
        rowCells.resize(kept);
        if (nonBlank)
            table.rows.push_back(ImportRow{std::move(rowCells)});
    }
    return table;
}

QStringList uniqueHeaders(const QStringList &cells)
{
    QStringList names;
    names.reserve(cells.size());
    QHash<QString, int> seen;
    for (int i = 0; i < cells.size(); ++i) {
        const QString name = normaliseHeader(cells[i], i);
        // The second "Name" after "name" becomes "name_2", the third "name_3".
        const int k = ++seen[name];
        names.append(k == 1 ? name : name + u'_' + QString::number(k));
    }
    return names;
}

QString normaliseHeader(const QString &cell, int position)
{
    const QString name = normaliseKey(cell.simplified());
    if (name.isEmpty())
        return u"column"_s + QString::number(position + 1);
    if (name == "prototype"_L1 || name == "constructor"_L1)
        return u"column_"_s + QString::number(position + 1);
    return name;
}

QString normaliseKey(QStringView text)
{
    // Full lower-casing first ("İ" becomes "i" and a combining dot, which then goes).
    const QString lower = text.trimmed().toString().toLower();
    QString key;
    key.reserve(lower.size());
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            key.append(c);
    }
    return key;
}

// Uses QChar::isSpace, the same test trimmedCell uses, so a cell that passes here is not emptied
// by trimming.
bool isNonBlank(QStringView cell)
{
    for (const QChar c : cell)
        if (!c.isSpace())
            return true;
    return false;
}
