#include "exchange/xlsx_reader.h"

#include "exchange/xml_scanner.h"
#include "exchange/zip_reader.h"

#include "model/accessors.h"
#include "model/json_cursor.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr int columnCountLimit = 1048576;
constexpr double largestSerial = 2958466;
constexpr qint64 msPerDay = 86400000;

template<class Text>
bool hasDeclarations(const Text &text)
{
    return text.contains("<!DOCTYPE"_L1, Qt::CaseInsensitive) || text.contains("<!ENTITY"_L1, Qt::CaseInsensitive);
}

bool startsWithAsciiNoCase(QByteArrayView bytes, QByteArrayView upper)
{
    if (bytes.size() < upper.size())
        return false;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        char c = bytes[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

// The same search over bytes, in one pass: "!" is rare in a sheet, so it is looked for
// first.
bool hasDeclarations(QByteArrayView bytes)
{
    const char *data = bytes.data();
    for (qsizetype at = 0; at < bytes.size();) {
        const void *hit = std::memchr(data + at, '!', size_t(bytes.size() - at));
        if (!hit)
            return false;
        const qsizetype i = static_cast<const char *>(hit) - data;
        if (i > 0 && data[i - 1] == '<') {
            const QByteArrayView rest = bytes.sliced(i + 1);
            if (startsWithAsciiNoCase(rest, "DOCTYPE") || startsWithAsciiNoCase(rest, "ENTITY"))
                return true;
        }
        at = i + 1;
    }
    return false;
}

// True when the part has no XML declaration naming an encoding, or names UTF-8.
bool declaresUtf8(const QByteArray &bytes)
{
    QByteArrayView head(bytes);
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    if (!head.startsWith("<?xml"))
        return !head.startsWith(QByteArrayView("<\0", 2)) && !head.startsWith(QByteArrayView("\0<", 2));
    const qsizetype end = head.indexOf("?>");
    if (end < 0)
        return false;
    const QByteArray declaration = head.first(end).toByteArray().toLower();
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    const QByteArray rest = declaration.mid(at + 8).trimmed();
    return rest.startsWith("=") && (rest.mid(1).trimmed().startsWith("\"utf-8") || rest.mid(1).trimmed().startsWith("'utf-8"));
}

[[noreturn]] void invalidPart(const QString &partName)
{
    throw ImportError(u"The XLSX file contains invalid "_s + partName + u'.');
}

// The text of UTF-8 bytes in a buffer kept for the purpose: names and values are short
// and mostly ASCII, so reusing the room saves an allocation per token.
QStringView widen(QByteArrayView utf8, QString &buffer)
{
    buffer.resize(utf8.size());
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0x80) {
            buffer = xmlText(utf8);
            break;
        }
        out[i] = b;
    }
    return buffer;
}

bool equalsAscii(QByteArrayView bytes, QStringView ascii)
{
    if (bytes.size() != ascii.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (char16_t(static_cast<unsigned char>(bytes[i])) != ascii[i].unicode())
            return false;
    return true;
}

// A name or a text of the current token as either reader holds it, so that the
// scanner's bytes need not be turned into a string first.
class XmlView {
public:
    explicit XmlView(QByteArrayView utf8) : m_utf8(utf8) {}
    explicit XmlView(QStringView text) : m_text(text), m_isText(true) {}

    bool operator==(QLatin1StringView ascii) const
    {
        if (m_isText)
            return m_text == ascii;
        return m_utf8.size() == ascii.size() && std::equal(m_utf8.begin(), m_utf8.end(), ascii.begin());
    }
    void appendTo(QString &out) const
    {
        if (m_isText) {
            out.append(m_text);
            return;
        }
        const qsizetype at = out.size();
        out.resize(at + m_utf8.size());
        char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
        for (qsizetype i = 0; i < m_utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(m_utf8[i]);
            if (b >= 0x80) {
                out.resize(at);
                out.append(xmlText(m_utf8));
                return;
            }
            to[i] = b;
        }
    }

private:
    QByteArrayView m_utf8;
    QStringView m_text;
    bool m_isText = false;
};

// A pass over one part's XML: UTF-8 bytes go through XmlScanner, decoded text through
// QXmlStreamReader. Document type declarations never reach here, but both refuse one
// as well should the text search ever be bypassed.
class XmlPass {
public:
    XmlPass(const XlsxPart &part, QString partName)
        : m_partName(std::move(partName)), m_isText(part.isText), m_scanner(part.isText ? QByteArrayView() : part.utf8)
    {
        if (m_isText)
            m_xml.addData(part.text);
    }

    // The next start element, or false at the end; text is offered to onText.
    template<class OnEnd, class OnText>
    bool nextStart(OnEnd onEnd, OnText onText)
    {
        m_attributesRead = false;
        if (!m_isText) {
            for (;;) {
                switch (m_scanner.next()) {
                case XmlScanner::Token::startElement: return true;
                case XmlScanner::Token::endElement: onEnd(XmlView(m_scanner.name())); break;
                case XmlScanner::Token::characters: onText(XmlView(m_scanner.text())); break;
                case XmlScanner::Token::end: return false;
                case XmlScanner::Token::declaration: unsupportedDeclarations();
                case XmlScanner::Token::invalid:
                    invalidPart(m_partName);
                }
            }
        }
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: onEnd(XmlView(m_xml.name())); break;
            case QXmlStreamReader::Characters: onText(XmlView(m_xml.text())); break;
            case QXmlStreamReader::DTD: unsupportedDeclarations();
            default: break;
            }
        }
        if (m_xml.hasError())
            invalidPart(m_partName);
        return false;
    }
    bool nextStart()
    {
        return nextStart([](XmlView) {}, [](XmlView) {});
    }
    XmlView name() const
    {
        return m_isText ? XmlView(m_xml.name()) : XmlView(m_scanner.name());
    }
    // The value of the start element's attribute with that full name; no copy is made
    // of the decoded text, which lasts until the next token.
    std::optional<QStringView> attribute(QStringView qualifiedName)
    {
        if (m_isText) {
            for (const QXmlStreamAttribute &a : attributes())
                if (a.qualifiedName() == qualifiedName)
                    return a.value();
            return std::nullopt;
        }
        for (qsizetype i = 0; i < m_scanner.attributeCount(); ++i) {
            if (!equalsAscii(m_scanner.attributeName(i), qualifiedName))
                continue;
            if (m_values.size() <= size_t(i))
                m_values.resize(size_t(i) + 1);
            return widen(m_scanner.attributeValue(i), m_values[size_t(i)]);
        }
        return std::nullopt;
    }
    // The value of an attribute named "id" with any prefix, or the empty text.
    QString relationshipId()
    {
        if (m_isText) {
            for (const QXmlStreamAttribute &a : attributes()) {
                const QStringView q = a.qualifiedName();
                if (a.name() == u"id" || q == u"id" || q.endsWith(u":id"))
                    return a.value().toString();
            }
            return {};
        }
        for (qsizetype i = 0; i < m_scanner.attributeCount(); ++i) {
            const QByteArrayView q = m_scanner.attributeName(i);
            if (q == "id" || q.endsWith(":id"))
                return xmlText(m_scanner.attributeValue(i));
        }
        return {};
    }

private:
    [[noreturn]] static void unsupportedDeclarations()
    {
        throw ImportError(u"The XLSX file contains unsupported XML declarations."_s);
    }
    const QXmlStreamAttributes &attributes()
    {
        if (!m_attributesRead) {
            m_attributes = m_xml.attributes();
            m_attributesRead = true;
        }
        return m_attributes;
    }

    QString m_partName;
    bool m_isText;
    QXmlStreamReader m_xml;
    XmlScanner m_scanner;
    QXmlStreamAttributes m_attributes;
    bool m_attributesRead = false;
    std::vector<QString> m_values;
};

std::optional<QString> attributeValue(XmlPass &pass, QStringView qualifiedName)
{
    const std::optional<QStringView> value = pass.attribute(qualifiedName);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<int> intOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The number as QStringView::toLongLong (or toInt) reads it, the trimmed text of
// a few digits taken without it: indexes and styles are written so.
qint64 wholeNumber(QStringView text, bool *ok, bool asInt = false)
{
    const QStringView trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed.size() <= 9) {
        qint64 value = 0;
        qsizetype i = 0;
        for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i)
            value = value * 10 + (trimmed[i].unicode() - u'0');
        if (i == trimmed.size()) {
            *ok = true;
            return value;
        }
    }
    return asInt ? trimmed.toInt(ok) : trimmed.toLongLong(ok);
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormatCode(QString code)
{
    static const QRegularExpression quoted(u"\"[^\"]*\""_s);
    static const QRegularExpression escaped(u"\\\\."_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bracketed(u"\\[[^\\]]*\\]"_s);
    code.remove(quoted);
    code.remove(escaped);
    code.remove(bracketed);
    for (const QChar c : code) {
        const char16_t u = c.toLower().unicode();
        if (u == u'y' || u == u'm' || u == u'd' || u == u'h' || u == u's')
            return true;
    }
    return false;
}

QString sheetPathOf(XlsxZipReader &reader, const QString &relationshipId)
{
    const QString fallback = u"xl/worksheets/sheet1.xml"_s;
    // Read whenever present, so its checks and its size count always apply.
    const std::optional<QByteArray> rels = reader.readZipEntry(u"xl/_rels/workbook.xml.rels"_s);
    if (!rels)
        return fallback;
    const XlsxPart text = xlsxPart(*rels);
    XmlPass pass(text, u"workbook relationships"_s);
    // Read to its end: a part malformed anywhere is refused, also after the sheet's entry.
    std::optional<QString> found;
    while (pass.nextStart()) {
        if (found || relationshipId.isEmpty() || !(pass.name() == "Relationship"_L1))
            continue;
        if (attributeValue(pass, u"Id") != relationshipId)
            continue;
        const std::optional<QString> target = attributeValue(pass, u"Target");
        found = target && !target->isEmpty() ? resolveSheetTarget(*target) : fallback;
    }
    return found.value_or(fallback);
}
} // namespace

XlsxPart xlsxPart(QByteArray entryBytes)
{
    XlsxPart part;
    // Valid UTF-8 that declares no other encoding is parsed from its bytes: the reader then
    // decodes exactly the text checked here, and the part is not converted twice. The
    // declarations are ASCII, so the search over the bytes is the search over the text.
    if (QByteArrayView(entryBytes).isValidUtf8() && declaresUtf8(entryBytes)) {
        if (hasDeclarations(QByteArrayView(entryBytes)))
            throw ImportError(u"The XLSX file contains unsupported XML declarations."_s);
        part.utf8 = std::move(entryBytes);
        return part;
    }
    part.isText = true;
    part.text = QString::fromUtf8(entryBytes);
    entryBytes = QByteArray();
    if (hasDeclarations(part.text))
        throw ImportError(u"The XLSX file contains unsupported XML declarations."_s);
    if (part.text.startsWith(QChar(0xFEFF)))
        part.text.remove(0, 1);
    return part;
}

ImportTable readXlsxTable(const QByteArray &bytes)
{
    return buildImportTable(readXlsxRows(bytes));
}

RawRows readXlsxRows(const QByteArray &bytes)
{
    XlsxZipReader reader;
    reader.readZipDirectory(bytes);
    bool foundSheet = false;
    QString relationshipId;
    bool date1904 = false;
    bool foundWorkbookPr = false;
    {
        const XlsxPart text = xlsxPart(reader.requireEntry(u"xl/workbook.xml"_s));
        XmlPass pass(text, u"workbook metadata"_s);
        while (pass.nextStart()) {
            if (!foundSheet && pass.name() == "sheet"_L1) {
                foundSheet = true;
                relationshipId = pass.relationshipId();
            } else if (!foundWorkbookPr && pass.name() == "workbookPr"_L1) {
                foundWorkbookPr = true;
                const QString value = attributeValue(pass, u"date1904").value_or(QString()).toLower();
                date1904 = value == "1"_L1 || value == "true"_L1;
            }
        }
    }
    if (!foundSheet)
        throw ImportError(u"No worksheet was found in this XLSX file."_s);
    const QString path = sheetPathOf(reader, relationshipId);
    SharedStrings sharedStrings = readSharedStrings(reader);
    const QSet<int> dateStyles = readDateStyles(reader);
    const XlsxPart sheet = xlsxPart(reader.requireEntry(path));
    return readWorksheetRows(sheet, std::move(sharedStrings), dateStyles, date1904);
}

SharedStrings readSharedStrings(XlsxZipReader &reader)
{
    const std::optional<QByteArray> bytes = reader.readZipEntry(u"xl/sharedStrings.xml"_s);
    if (!bytes)
        return {};
    const XlsxPart text = xlsxPart(*bytes);
    XmlPass pass(text, u"shared strings"_s);
    // Each "si" gives the texts of every "t" below it, rich-text runs included.
    SharedStrings strings;
    int inItem = 0;
    int inT = 0;
    qsizetype start = 0;
    auto onEnd = [&](XmlView name) {
        if (name == "t"_L1 && inT > 0) {
            --inT;
        } else if (name == "si"_L1 && inItem > 0 && --inItem == 0) {
            if (strings.texts.size() > std::numeric_limits<qint32>::max())
                invalidPart(u"shared strings"_s);
            strings.spans.push_back(SharedStrings::Span{qint32(start), qint32(strings.texts.size() - start)});
        }
    };
    auto onText = [&](XmlView chars) {
        if (inItem > 0 && inT > 0)
            chars.appendTo(strings.texts);
    };
    while (pass.nextStart(onEnd, onText)) {
        if (pass.name() == "si"_L1) {
            if (inItem++ == 0)
                start = strings.texts.size();
        } else if (inItem > 0 && pass.name() == "t"_L1) {
            ++inT;
        }
    }
    return strings;
}

QSet<int> readDateStyles(XlsxZipReader &reader)
{
    const std::optional<QByteArray> bytes = reader.readZipEntry(u"xl/styles.xml"_s);
    if (!bytes)
        return {};
    const XlsxPart text = xlsxPart(*bytes);
    XmlPass pass(text, u"styles"_s);
    // Custom formats may come after the styles that use them: the styles are kept by
    // position and settled at the end.
    QSet<int> customDateFormats;
    std::vector<std::optional<int>> xfFormats;
    int cellXfsDepth = 0;
    bool cellXfsSeen = false;
    bool inCellXfs = false;
    auto onEnd = [&](XmlView name) {
        if (inCellXfs && name == "cellXfs"_L1 && --cellXfsDepth == 0)
            inCellXfs = false;
    };
    while (pass.nextStart(onEnd, [](XmlView) {})) {
        const XmlView name = pass.name();
        if (name == "numFmt"_L1) {
            const std::optional<int> id = intOf(attributeValue(pass, u"numFmtId"));
            if (id && isDateFormatCode(attributeValue(pass, u"formatCode").value_or(QString())))
                customDateFormats.insert(*id);
        } else if (name == "cellXfs"_L1) {
            if (inCellXfs) {
                ++cellXfsDepth;
            } else if (!cellXfsSeen) {
                cellXfsSeen = true;
                inCellXfs = true;
                cellXfsDepth = 1;
            }
        } else if (inCellXfs && name == "xf"_L1) {
            xfFormats.push_back(intOf(attributeValue(pass, u"numFmtId")));
        }
    }
    QSet<int> styles;
    for (size_t j = 0; j < xfFormats.size(); ++j)
        if (const std::optional<int> id = xfFormats[j]; id && (isBuiltInDateFormat(*id) || customDateFormats.contains(*id)))
            styles.insert(int(j));
    return styles;
}

RawRows readWorksheetRows(const XlsxPart &sheetText, SharedStrings sharedStrings, const QSet<int> &dateStyles,
                          bool date1904)
{
    XmlPass pass(sheetText, u"first worksheet"_s);
    RawRows rows;
    // A shared string's cells point into the strings' text, which the rows keep.
    rows.texts.source = std::move(sharedStrings.texts);
    const std::vector<SharedStrings::Span> &spans = sharedStrings.spans;
    // Cell texts are a fraction of the sheet's markup; room made once saves regrowing.
    rows.texts.own.reserve((sheetText.isText ? sheetText.text.size() : sheetText.utf8.size()) / 8);
    // One row at a time; a cell is settled when its element ends. Cell texts go straight
    // into the rows' text pool; the row keeps where they lie, by column.
    enum class CellType { number, inlineString, shared, boolean, error };
    bool inRow = false;
    std::vector<CellText> rowCells;
    int highest = -1;
    int running = 0;
    bool inCell = false;
    int cellColumn = -1;
    int cellStyle = -1;
    CellType cellType = CellType::number;
    QString value;
    bool hasValue = false;
    bool inValue = false;
    int inT = 0;
    QString inlineText;
    int depthInCell = 0;
    const QString trueText = u"TRUE"_s;
    const QString falseText = u"FALSE"_s;

    auto endCell = [&] {
        if (cellColumn >= 0 && cellColumn < maxImportColumns) {
            QString converted;
            QStringView text;
            std::optional<CellText> kept;
            switch (cellType) {
            case CellType::inlineString: text = inlineText; break;
            case CellType::shared: {
                bool ok = false;
                const qint64 i = hasValue ? wholeNumber(value, &ok) : -1;
                if (ok && i >= 0 && i < qint64(spans.size()) && spans[size_t(i)].length > 0)
                    kept = CellText{cellColumn, spans[size_t(i)].length, spans[size_t(i)].start};
                break;
            }
            case CellType::boolean: text = hasValue && value == u"1" ? trueText : falseText; break;
            case CellType::error: break;
            case CellType::number:
                text = value;
                if (!value.isEmpty() && dateStyles.contains(cellStyle)) {
                    converted = serialToIsoDate(value, date1904);
                    text = converted;
                }
                break;
            }
            const CellText cell = kept ? *kept : text.isEmpty() ? CellText{cellColumn, 0, 0} : rows.texts.add(cellColumn, text);
            // A later cell of the same column replaces the earlier one.
            if (rowCells.empty() || rowCells.back().column < cellColumn) {
                rowCells.push_back(cell);
            } else {
                const auto at = std::lower_bound(rowCells.begin(), rowCells.end(), cellColumn,
                                                 [](const CellText &c, int column) { return c.column < column; });
                if (at != rowCells.end() && at->column == cellColumn)
                    *at = cell;
                else
                    rowCells.insert(at, cell);
            }
            highest = std::max(highest, cellColumn);
        }
        ++running;
        inCell = false;
    };
    auto endRow = [&] {
        bool nonBlank = false;
        for (const CellText &cell : rowCells)
            nonBlank = nonBlank || (cell.length > 0 && isNonBlank(rows.texts.view(cell)));
        if (nonBlank) {
            // Rows past the limit are not kept: the first one over ends the reading.
            if (qsizetype(rows.rows.size()) >= maxImportRows)
                throw ImportError(u"The file has more than 200000 rows."_s);
            RawRow row;
            row.width = highest + 1;
            row.cells.reserve(rowCells.size());
            for (const CellText &cell : rowCells)
                if (cell.length > 0)
                    row.cells.push_back(cell);
            rows.rows.push_back(std::move(row));
        }
        rowCells.clear();
        inRow = false;
    };
    auto onEnd = [&](XmlView name) {
        if (inCell) {
            if (depthInCell > 0) {
                --depthInCell;
                if (name == "v"_L1 && inValue)
                    inValue = false;
                else if (name == "t"_L1 && inT > 0)
                    --inT;
                return;
            }
            if (name == "c"_L1)
                endCell();
            return;
        }
        if (inRow && name == "row"_L1)
            endRow();
    };
    auto onText = [&](XmlView chars) {
        if (!inCell)
            return;
        if (inValue)
            chars.appendTo(value);
        if (inT > 0 && cellType == CellType::inlineString)
            chars.appendTo(inlineText);
    };
    while (pass.nextStart(onEnd, onText)) {
        const XmlView name = pass.name();
        if (inCell) {
            ++depthInCell;
            if (name == "v"_L1 && !hasValue) {
                hasValue = true;
                inValue = true;
            } else if (name == "t"_L1) {
                ++inT;
            }
            continue;
        }
        if (!inRow) {
            if (name == "row"_L1) {
                inRow = true;
                highest = -1;
                running = 0;
            }
            continue;
        }
        if (!(name == "c"_L1))
            continue;
        const int column = columnIndexOf(pass.attribute(u"r").value_or(QStringView()));
        if (column >= 0)
            running = column;
        inCell = true;
        depthInCell = 0;
        cellColumn = running;
        bool styled = false;
        const int style = int(wholeNumber(pass.attribute(u"s").value_or(QStringView()), &styled, true));
        cellStyle = styled ? style : -1;
        const QStringView type = pass.attribute(u"t").value_or(QStringView());
        cellType = type == u"inlineStr" ? CellType::inlineString
            : type == u"s"              ? CellType::shared
            : type == u"b"              ? CellType::boolean
            : type == u"e"              ? CellType::error
                                        : CellType::number;
        value.resize(0);
        hasValue = false;
        inValue = false;
        inT = 0;
        inlineText.clear();
    }
    return rows;
}

namespace {
// A decimal text too small for a double (1e-400): it rounds to 0, and is a number all the same.
bool roundsToZero(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    const QByteArray ascii = text.toLatin1();
    double d = 0;
    const auto [end, error] = std::from_chars(ascii.cbegin(), ascii.cend(), d);
    return !ascii.isEmpty() && end == ascii.cend() && error == std::errc::result_out_of_range
        && !isOverflow(std::string_view(ascii.constData(), size_t(ascii.size())));
}
} // namespace

QString serialToIsoDate(const QString &text, bool date1904)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    double serial = trimmed.toDouble(&ok);
    if (!ok && roundsToZero(trimmed)) {
        serial = 0;
        ok = true;
    }
    if (!ok || !std::isfinite(serial) || std::fabs(serial) > largestSerial)
        return text;
    const QDateTime base(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDate date = base.addMSecs(qint64(std::round(serial * double(msPerDay)))).date();
    return QString::number(astronomicalYear(date)) + u'-' + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + u'-'
        + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

int columnIndexOf(QStringView reference)
{
    qint64 value = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        int letter = 0;
        if (c >= u'A' && c <= u'Z')
            letter = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            letter = c - u'a' + 1;
        else
            break;
        value = value * 26 + letter;
        if (value > columnCountLimit)
            return columnCountLimit;
    }
    return i == 0 ? -1 : int(value - 1);
}

QString resolveSheetTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return normaliseZipPath(target);
    return normaliseZipPath(u"xl/"_s + target);
}
