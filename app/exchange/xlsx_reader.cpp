#include "exchange/xlsx_reader.h"

#include "exchange/zip_reader.h"

#include "model/accessors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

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

// A pass over one part's XML. Document type declarations never reach here, but the
// reader refuses one as well should the text search ever be bypassed.
class XmlPass {
public:
    XmlPass(const XlsxPart &part, QString partName) : m_partName(std::move(partName))
    {
        if (part.isText)
            m_xml.addData(part.text);
        else
            m_xml.addData(part.utf8);
    }

    // The next start element, or false at the end; text is offered to onText.
    template<class OnEnd, class OnText>
    bool nextStart(OnEnd onEnd, OnText onText)
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: onEnd(m_xml.name()); break;
            case QXmlStreamReader::Characters: onText(m_xml.text()); break;
            case QXmlStreamReader::DTD: throw ImportError(u"The XLSX file contains unsupported XML declarations."_s);
            default: break;
            }
        }
        if (m_xml.hasError())
            invalidPart(m_partName);
        return false;
    }
    bool nextStart()
    {
        return nextStart([](QStringView) {}, [](QStringView) {});
    }
    QStringView name() const { return m_xml.name(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

private:
    QXmlStreamReader m_xml;
    QString m_partName;
};

std::optional<QString> attributeValue(const QXmlStreamAttributes &attributes, QStringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.qualifiedName() == qualifiedName)
            return a.value().toString();
    return std::nullopt;
}

// The value of the attribute with that full name, or the empty text; no copy made.
QStringView attributeView(const QXmlStreamAttributes &attributes, QStringView qualifiedName)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.qualifiedName() == qualifiedName)
            return a.value();
    return {};
}

std::optional<int> intOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString relationshipIdOf(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView q = a.qualifiedName();
        if (a.name() == u"id" || q == u"id" || q.endsWith(u":id"))
            return a.value().toString();
    }
    return {};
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
    if (!rels || relationshipId.isEmpty())
        return fallback;
    const XlsxPart text = xlsxPart(*rels);
    XmlPass pass(text, u"workbook relationships"_s);
    while (pass.nextStart()) {
        if (pass.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = pass.attributes();
        if (attributeValue(attributes, u"Id") != relationshipId)
            continue;
        const std::optional<QString> target = attributeValue(attributes, u"Target");
        return target && !target->isEmpty() ? resolveSheetTarget(*target) : fallback;
    }
    return fallback;
}
} // namespace

XlsxPart xlsxPart(QByteArray entryBytes)
{
    XlsxPart part;
    // Valid UTF-8 that declares no other encoding is parsed from its bytes: the reader then
    // decodes exactly the text checked here, and the part is not converted twice. The
    // declarations are ASCII, so the search over the bytes is the search over the text.
    if (QByteArrayView(entryBytes).isValidUtf8() && declaresUtf8(entryBytes)) {
        if (hasDeclarations(QLatin1StringView(entryBytes)))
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
            if (!foundSheet && pass.name() == u"sheet") {
                foundSheet = true;
                relationshipId = relationshipIdOf(pass.attributes());
            } else if (!foundWorkbookPr && pass.name() == u"workbookPr") {
                foundWorkbookPr = true;
                const QString value = attributeValue(pass.attributes(), u"date1904").value_or(QString()).toLower();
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
    auto onEnd = [&](QStringView name) {
        if (name == u"t" && inT > 0)
            --inT;
        else if (name == u"si" && inItem > 0 && --inItem == 0)
            strings.starts.push_back(strings.text.size());
    };
    auto onText = [&](QStringView chars) {
        if (inItem > 0 && inT > 0)
            strings.text.append(chars);
    };
    while (pass.nextStart(onEnd, onText)) {
        if (pass.name() == u"si")
            ++inItem;
        else if (inItem > 0 && pass.name() == u"t")
            ++inT;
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
    auto onEnd = [&](QStringView name) {
        if (inCellXfs && name == u"cellXfs" && --cellXfsDepth == 0)
            inCellXfs = false;
    };
    while (pass.nextStart(onEnd, [](QStringView) {})) {
        const QStringView name = pass.name();
        if (name == u"numFmt") {
            const QXmlStreamAttributes attributes = pass.attributes();
            const std::optional<int> id = intOf(attributeValue(attributes, u"numFmtId"));
            if (id && isDateFormatCode(attributeValue(attributes, u"formatCode").value_or(QString())))
                customDateFormats.insert(*id);
        } else if (name == u"cellXfs") {
            if (inCellXfs) {
                ++cellXfsDepth;
            } else if (!cellXfsSeen) {
                cellXfsSeen = true;
                inCellXfs = true;
                cellXfsDepth = 1;
            }
        } else if (inCellXfs && name == u"xf") {
            xfFormats.push_back(intOf(attributeValue(pass.attributes(), u"numFmtId")));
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
    // Shared-string cells point into the strings as read, never into copies of them.
    rows.texts.source = std::move(sharedStrings.text);
    const std::vector<qsizetype> &sharedStarts = sharedStrings.starts;
    const qsizetype sharedCount = sharedStrings.count();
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
            std::optional<CellText> shared;
            switch (cellType) {
            case CellType::inlineString: text = inlineText; break;
            case CellType::shared: {
                bool ok = false;
                const qint64 i = hasValue ? QStringView(value).trimmed().toLongLong(&ok) : -1;
                if (ok && i >= 0 && i < sharedCount)
                    shared = CellText{cellColumn, qint32(sharedStarts[size_t(i) + 1] - sharedStarts[size_t(i)]),
                                      sharedStarts[size_t(i)]};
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
            const CellText cell = shared ? *shared
                : text.isEmpty()         ? CellText{cellColumn, 0, 0}
                                         : rows.texts.add(cellColumn, text);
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
    auto onEnd = [&](QStringView name) {
        if (inCell) {
            if (depthInCell > 0) {
                --depthInCell;
                if (name == u"v" && inValue)
                    inValue = false;
                else if (name == u"t" && inT > 0)
                    --inT;
                return;
            }
            if (name == u"c")
                endCell();
            return;
        }
        if (inRow && name == u"row")
            endRow();
    };
    auto onText = [&](QStringView chars) {
        if (!inCell)
            return;
        if (inValue)
            value.append(chars);
        if (inT > 0 && cellType == CellType::inlineString)
            inlineText.append(chars);
    };
    while (pass.nextStart(onEnd, onText)) {
        const QStringView name = pass.name();
        if (inCell) {
            ++depthInCell;
            if (name == u"v" && !hasValue) {
                hasValue = true;
                inValue = true;
            } else if (name == u"t") {
                ++inT;
            }
            continue;
        }
        if (!inRow) {
            if (name == u"row") {
                inRow = true;
                highest = -1;
                running = 0;
            }
            continue;
        }
        if (name != u"c")
            continue;
        const QXmlStreamAttributes attributes = pass.attributes();
        const int column = columnIndexOf(attributeView(attributes, u"r"));
        if (column >= 0)
            running = column;
        inCell = true;
        depthInCell = 0;
        cellColumn = running;
        bool styled = false;
        const int style = attributeView(attributes, u"s").trimmed().toInt(&styled);
        cellStyle = styled ? style : -1;
        const QStringView type = attributeView(attributes, u"t");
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

QString serialToIsoDate(const QString &text, bool date1904)
{
    bool ok = false;
    const double serial = text.trimmed().toDouble(&ok);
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
