/*
 * Lays out a PrintableDocument as pages of placed texts, fills and boxes. Builder measures each
 * part through the TextMeasurer and turns it into a Piece positioned relative to its own corner.
 * layoutDocument gathers these pieces as body blocks in a fixed order: label rows, tables, totals,
 * note, signatures. Paginator then stacks them between the bottom of the header and the top of the
 * footer, starting a new page when a block does not fit. Because the footer's height depends on
 * the page count, pagination repeats until the count settles. Each page then receives the shared
 * header and its numbered footer.
 */
#include "documents/document_layout.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using namespace DocumentPage;

namespace {
// Room kept between two columns sharing a line (header, footer, totals).
constexpr double columnGap = 12;
// Width of the label column in a label/value row; the value takes the rest of bodyWidth.
constexpr double rowLabelWidth = 120;
// The totals box sits against the right edge. Its text area is 240 − 2×8 = 224 wide.
constexpr double totalsWidth = 240;
constexpr double totalsPadding = 8;
constexpr double totalsLineGap = 4;
constexpr double signatureWidth = 150;
constexpr double signatureMinGap = 16;
// Padding inside each grid cell, added to the column widths and to the row height.
constexpr double cellPaddingX = 5;
constexpr double cellPaddingY = 4;
// Thickness of the rule drawn under each grid row, which is counted in that row's height.
constexpr double ruleWidth = 0.5;
// Enough passes for the page count to settle: a later pass only changes the footer's width.
constexpr int maxPasses = 6;

// A part of the page laid out once, relative to its own top left corner.
struct Piece {
    // The vertical room the piece takes in the flow, including the spacing above and below its
    // items.
    double height = 0;
    LaidOutPage items;
};

// Copies each list in order, so fills still come before texts and the painter's drawing order is
// kept.
void appendShifted(const LaidOutPage &from, QPointF by, LaidOutPage &into)
{
    for (PlacedText t : from.texts) {
        t.rect.translate(by);
        into.texts.append(std::move(t));
    }
    for (PlacedFill f : from.fills) {
        f.rect.translate(by);
        into.fills.append(f);
    }
    for (PlacedBox b : from.boxes) {
        b.rect.translate(by);
        into.boxes.append(b);
    }
}

double heightOf(const QList<TextLine> &lines)
{
    double h = 0;
    for (const TextLine &l : lines)
        h += l.height;
    return h;
}

struct PreparedTable {
    // Present only when the table has a title. It is kept with the header row and the first row.
    std::optional<Piece> title;
    std::optional<Piece> header; // none: a table without columns prints no grid
    // Body rows followed by the totals row, each already padded to the column count.
    QList<Piece> rows;
};

struct BodyBlock {
    // whole is placed unsplit. table is split between rows. note is placed whole when it fits a
    // page, otherwise line by line.
    enum class Kind { whole, table, note } kind = Kind::whole;
    Piece piece;
    // Used only when kind is table; for the other kinds only the piece is placed.
    PreparedTable table;
    QList<Piece> noteLines; // the note line by line, for a note taller than a page
};

class Builder {
public:
    explicit Builder(TextMeasurer &measurer) : m(measurer) {}

    // Places the text wrapped at `width`; gives its height.
    double text(Piece &p, const QString &text, const TextStyle &style, double x, double y, double width,
                Qt::Alignment alignment = Qt::AlignLeft)
    {
        // The rect is given the measured height, so the painter wraps the text again at the same
        // width.
        const double h = heightOf(m.lines(text, style, width));
        p.items.texts.append({QRectF(x, y, width, h), text, style, alignment});
        return h;
    }
    double textHeight(const QString &text, const TextStyle &style, double width)
    {
        return heightOf(m.lines(text, style, width));
    }

    Piece header(const PrintableDocument &d, const BusinessDetails &b)
    {
        // The title prints upper-cased, with the number and date below it in the right column.
        const QString title = d.title.toUpper();
        QList<std::pair<QString, TextStyle>> right = {{title, DocumentText::title}};
        if (!d.number.isEmpty())
            right.append({d.number, DocumentText::number});
        if (!d.date.isEmpty())
            right.append({d.date, DocumentText::date});
        // The right column is as wide as its widest entry, capped at half the body. For example,
        // with a bodyWidth of 500 and a widest entry of 300, it becomes 250 and the left column
        // gets 500 − 250 − 12 = 238.
        double rightWidth = 0;
        for (const auto &[t, s] : right)
            rightWidth = std::max(rightWidth, m.naturalWidth(t, s));
        // A right column wider than half the page wraps there.
        rightWidth = std::min(rightWidth, bodyWidth / 2);
        const double leftWidth = bodyWidth - rightWidth - columnGap;

        Piece p;
        double leftY = 0;
        // An empty business name prints the placeholder, so the left column is never empty.
        leftY += text(p, b.name.isEmpty() ? businessNamePlaceholder : b.name, DocumentText::businessName, 0, leftY,
                      leftWidth);
        for (const QString &line : {b.address, b.phone})
            if (!line.isEmpty())
                leftY += text(p, line, DocumentText::businessLine, 0, leftY, leftWidth);
        double rightY = 0;
        for (const auto &[t, s] : right)
            rightY += text(p, t, s, bodyWidth - rightWidth, rightY, rightWidth, Qt::AlignRight);
        // The accent rule sits 10 below the taller column and is 2 thick. The body starts 14 below
        // it.
        const double ruleTop = std::max(leftY, rightY) + 10;
        p.items.fills.append({QRectF(0, ruleTop, bodyWidth, 2), DocumentColour::accent});
        p.height = ruleTop + 2 + 14;
        return p;
    }

    static QString pageText(int page, int count)
    {
        return u"Page "_s + QString::number(page) + u" of "_s + QString::number(count);
    }

    struct Footer {
        double height = 0;
        double pageTextWidth = 0;
        double pageTextHeight = 0;
        double footerTextHeight = 0;
    };
    // The page number's room is that of the widest "Page X of Y", so no page's text overlaps.
    Footer footer(const BusinessDetails &b, int pageCount)
    {
        Footer f;
        // Every "Page i of N" is measured because digit widths vary in a proportional font. With
        // 12 pages, "Page 10 of 12" may be wider than "Page 12 of 12".
        for (int i = 1; i <= pageCount; ++i)
            f.pageTextWidth = std::max(f.pageTextWidth, m.naturalWidth(pageText(i, pageCount), DocumentText::footer));
        // Measured at the widest width, so each page number fits on a single line.
        f.pageTextHeight = textHeight(pageText(pageCount, pageCount), DocumentText::footer, f.pageTextWidth);
        if (!b.footerText.isEmpty())
            f.footerTextHeight = textHeight(b.footerText, DocumentText::footer, footerTextWidth(f));
        f.height = std::max(f.pageTextHeight, f.footerTextHeight);
        return f;
    }
    // Clamped at zero when the page number is wider than the body leaves room for.
    static double footerTextWidth(const Footer &f) { return std::max(0.0, bodyWidth - f.pageTextWidth - columnGap); }

    void placeFooter(LaidOutPage &page, const BusinessDetails &b, const Footer &f, int pageNumber, int pageCount)
    {
        // The footer ends at the bottom margin, and each of its two columns is vertically centred
        // within the footer's height.
        const double top = height - marginBottom - f.height;
        if (!b.footerText.isEmpty())
            page.texts.append({QRectF(marginLeft, top + (f.height - f.footerTextHeight) / 2, footerTextWidth(f),
                                      f.footerTextHeight),
                               b.footerText, DocumentText::footer, Qt::AlignLeft});
        page.texts.append({QRectF(marginLeft + bodyWidth - f.pageTextWidth, top + (f.height - f.pageTextHeight) / 2,
                                  f.pageTextWidth, f.pageTextHeight),
                           pageText(pageNumber, pageCount), DocumentText::footer, Qt::AlignRight});
    }

    Piece labelValueRow(const DocumentRow &row)
    {
        Piece p;
        // Label and value both start 2 below the row's top, and 2 more follow the taller of the
        // two.
        const double hl = text(p, row.first, DocumentText::rowLabel, 0, 2, rowLabelWidth);
        const double hv = text(p, row.second, DocumentText::rowValue, rowLabelWidth, 2, bodyWidth - rowLabelWidth);
        p.height = 2 + std::max(hl, hv) + 2;
        return p;
    }

    PreparedTable table(const DocumentTable &t)
    {
        PreparedTable out;
        if (t.title) {
            Piece p;
            // The title has 12 of space above it and 4 below.
            p.height = 12 + text(p, *t.title, DocumentText::tableTitle, 0, 12, bodyWidth) + 4;
            out.title = std::move(p);
        }
        const int columns = int(t.headers.size());
        // A table without headers prints only its title; its rows are dropped.
        if (columns == 0)
            return out;

        // The totals row is laid out as an ordinary last row. resize pads short rows with empty
        // cells and cuts extra ones.
        QList<QList<QString>> rows = t.rows;
        if (t.totalsRow)
            rows.append(*t.totalsRow);
        for (QList<QString> &r : rows)
            r.resize(columns);

        // Each column's natural width is its widest header or cell plus padding. Since the padding
        // adds 10 per column, the total is never zero for the scaling below.
        QList<double> widths(columns, 0);
        for (int c = 0; c < columns; ++c) {
            widths[c] = m.naturalWidth(t.headers[c], DocumentText::tableHeader);
            for (const QList<QString> &r : rows)
                widths[c] = std::max(widths[c], m.naturalWidth(r[c], DocumentText::tableCell));
            widths[c] += 2 * cellPaddingX;
        }
        double total = 0;
        for (double w : widths)
            total += w;
        // Columns are scaled proportionally to fill bodyWidth. For example, widths of 50 and 100
        // in a body of 450 are each multiplied by 3, giving 150 and 300.
        for (double &w : widths)
            w *= bodyWidth / total;

        // The header row uses the same widths as the body rows, so the repeated header lines up
        // with every page's rows.
        out.header = gridRow(t.headers, widths, t.numericColumns, DocumentText::tableHeader, true);
        out.rows.reserve(rows.size());
        for (const QList<QString> &r : rows)
            out.rows.append(gridRow(r, widths, t.numericColumns, DocumentText::tableCell, false));
        return out;
    }

    Piece gridRow(const QList<QString> &cells, const QList<double> &widths, const QSet<int> &numeric,
                  const TextStyle &style, bool header)
    {
        Piece p;
        QList<double> heights(cells.size());
        double rowHeight = 0;
        for (int c = 0; c < cells.size(); ++c) {
            // Cells wrap at their column width minus padding. The row is as tall as its tallest
            // cell plus 2×4.
            heights[c] = textHeight(cells[c], style, widths[c] - 2 * cellPaddingX);
            rowHeight = std::max(rowHeight, heights[c]);
        }
        rowHeight += 2 * cellPaddingY;
        // Only the header row gets the accent background, covering the full body width.
        if (header)
            p.items.fills.append({QRectF(0, 0, bodyWidth, rowHeight), DocumentColour::accent});
        double x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            // Each cell is centred vertically within its row, and numeric columns align right.
            p.items.texts.append({QRectF(x + cellPaddingX, (rowHeight - heights[c]) / 2, widths[c] - 2 * cellPaddingX,
                                         heights[c]),
                                  cells[c], style, numeric.contains(c) ? Qt::AlignRight : Qt::AlignLeft});
            x += widths[c];
        }
        p.items.fills.append({QRectF(0, rowHeight, bodyWidth, ruleWidth), DocumentColour::rule});
        p.height = rowHeight + ruleWidth;
        return p;
    }

    Piece totals(const QList<DocumentRow> &entries)
    {
        Piece p;
        // left is the x of the text area inside the box, which is inset by the padding from the
        // box's left edge.
        const double inner = totalsWidth - 2 * totalsPadding;
        const double left = bodyWidth - totalsWidth + totalsPadding;
        // The box starts 12 below the piece's top, and its first line starts a further 8 below
        // that.
        double y = 12 + totalsPadding;
        for (int i = 0; i < entries.size(); ++i) {
            if (i > 0)
                y += totalsLineGap;
            const auto &[label, value] = entries[i];
            // The value takes its natural width, capped at 60% of 224 (134.4). The label gets the
            // rest less 6: a value of width 50 leaves 224 − 50 − 6 = 168 for the label.
            const double valueWidth = std::min(m.naturalWidth(value, DocumentText::totalsValue), inner * 0.6);
            const double labelWidth = inner - valueWidth - columnGap / 2;
            const double hl = textHeight(label, DocumentText::totalsLabel, labelWidth);
            const double hv = textHeight(value, DocumentText::totalsValue, valueWidth);
            const double lineHeight = std::max(hl, hv);
            // Label and value are each centred against the taller of the two.
            p.items.texts.append({QRectF(left, y + (lineHeight - hl) / 2, labelWidth, hl), label,
                                  DocumentText::totalsLabel, Qt::AlignLeft});
            p.items.texts.append({QRectF(left + inner - valueWidth, y + (lineHeight - hv) / 2, valueWidth, hv), value,
                                  DocumentText::totalsValue, Qt::AlignRight});
            y += lineHeight;
        }
        y += totalsPadding;
        // The rounded box runs from y 12 to the bottom padding and spans the full totals width.
        p.items.boxes.append({QRectF(bodyWidth - totalsWidth, 12, totalsWidth, y - 12), DocumentColour::rule, 1, 4});
        p.height = y;
        return p;
    }

    BodyBlock note(const QString &note)
    {
        BodyBlock b;
        b.kind = BodyBlock::Kind::note;
        // The note is prepared both as one piece and as one piece per measured line. Only the
        // first line carries the 14 of space above, so the split pieces add up to the whole
        // piece's height.
        const QList<TextLine> lines = m.lines(note, DocumentText::note, bodyWidth);
        b.piece.height = 14 + text(b.piece, note, DocumentText::note, 0, 14, bodyWidth);
        for (int i = 0; i < lines.size(); ++i) {
            const double above = i == 0 ? 14 : 0;
            Piece line;
            // The line's text is cut out of the note using the measurer's start and length, which
            // index the note's own characters.
            line.items.texts.append({QRectF(0, above, bodyWidth, lines[i].height), note.mid(lines[i].start,
                                                                                           lines[i].length),
                                     DocumentText::note, Qt::AlignLeft});
            line.height = above + lines[i].height;
            b.noteLines.append(std::move(line));
        }
        return b;
    }

    // Four or more boxes of the full width do not fit: they shrink, keeping a gap between them.
    Piece signatures(const QList<QString> &labels)
    {
        Piece p;
        const int n = int(labels.size());
        // Boxes are 150 wide unless n of them plus 16 gaps would overflow. With a bodyWidth of
        // 500, n = 4 gives (500 − 48) / 4 = 113, while n = 3 gives 156, which is capped to 150.
        const double width =
            std::min(signatureWidth, n > 1 ? (bodyWidth - (n - 1) * signatureMinGap) / n : signatureWidth);
        double labelHeight = 0;
        for (int i = 0; i < n; ++i) {
            // The first box touches the left edge and the last the right edge, with the rest
            // evenly between. A single box sits at the left.
            const double x = n > 1 ? i * (bodyWidth - width) / (n - 1) : 0;
            // The signing line is 50 below the top, leaving room above it for a signature.
            p.items.fills.append({QRectF(x, 50, width, 0.7), DocumentColour::muted});
            labelHeight =
                std::max(labelHeight, text(p, labels[i], DocumentText::signature, x, 50 + 0.7 + 4, width,
                                           Qt::AlignHCenter));
        }
        p.height = 50 + 0.7 + 4 + labelHeight;
        return p;
    }

private:
    TextMeasurer &m;
};

QString tooTall()
{
    return u"A part of the document is too tall for a page"_s;
}

class Paginator {
public:
    // top is just below the header and bottom just above the footer. One empty page exists from
    // the start, so a document with no body still gets a page.
    Paginator(double top, double bottom) : m_top(top), m_bottom(bottom) { newPage(); }

    QList<LaidOutPage> pages;

    void place(const BodyBlock &block)
    {
        switch (block.kind) {
        case BodyBlock::Kind::whole:
            placeWhole(block.piece);
            break;
        case BodyBlock::Kind::table:
            placeTable(block.table);
            break;
        case BodyBlock::Kind::note:
            // A note is compared against the whole body height, not the space left on this page. A
            // note that fits one page is moved whole to the next page rather than split.
            if (block.piece.height <= m_bottom - m_top)
                placeWhole(block.piece);
            else
                for (const Piece &line : block.noteLines)
                    placeWhole(line);
            break;
        }
    }

private:
    void newPage()
    {
        pages.append(LaidOutPage());
        m_y = m_top;
        m_empty = true;
    }
    // The tolerance keeps rounding errors from pushing an exact fit onto the next page.
    bool fits(double h) const { return m_y + h <= m_bottom + 1e-6; }
    void put(const Piece &p)
    {
        // m_y already includes the top margin and the header, so only the left margin is added to
        // x.
        appendShifted(p.items, QPointF(marginLeft, m_y), pages.last());
        m_y += p.height;
        m_empty = false;
    }
    // Moves to a fresh page when the height does not fit here; fails when it fits on none.
    void makeRoom(double h)
    {
        if (fits(h))
            return;
        // An empty page is never replaced. If the height does not fit even there, it fits on no
        // page.
        if (!m_empty)
            newPage();
        if (!fits(h))
            throw DocumentLayoutError(tooTall().toStdString());
    }
    void placeWhole(const Piece &p)
    {
        makeRoom(p.height);
        put(p);
    }
    void placeTable(const PreparedTable &t)
    {
        const double headerHeight = t.header ? t.header->height : 0;
        // The title stays with the header row and the first row.
        makeRoom((t.title ? t.title->height : 0) + headerHeight + (t.rows.isEmpty() ? 0 : t.rows.first().height));
        if (t.title)
            put(*t.title);
        // A title-only table stops after its title.
        if (!t.header)
            return;
        put(*t.header);
        for (const Piece &row : t.rows) {
            // When a row does not fit, a new page starts with the header row repeated above it.
            // makeRoom throws if the header and that one row together exceed a page.
            if (!fits(row.height)) {
                newPage();
                makeRoom(headerHeight + row.height);
                put(*t.header);
            }
            put(row);
        }
    }

    double m_top;
    double m_bottom;
    // The current y on the last page, in page coordinates.
    double m_y = 0;
    // True until something is placed, so makeRoom does not leave a blank page behind.
    bool m_empty = true;
};
} // namespace

DocumentLayout layoutDocument(const PrintableDocument &document, const BusinessDetails &business,
                              TextMeasurer &measurer)
{
    Builder build(measurer);
    // Built once and copied onto every page.
    const Piece header = build.header(document, business);

    QList<BodyBlock> blocks;
    for (const DocumentRow &row : document.rows)
        blocks.append(BodyBlock{.piece = build.labelValueRow(row)});
    for (const DocumentTable &table : document.tables)
        blocks.append(BodyBlock{.kind = BodyBlock::Kind::table, .table = build.table(table)});
    if (!document.totals.isEmpty())
        blocks.append(BodyBlock{.piece = build.totals(document.totals)});
    if (!document.note.isEmpty())
        blocks.append(build.note(document.note));
    if (!document.signatureLabels.isEmpty())
        blocks.append(BodyBlock{.piece = build.signatures(document.signatureLabels)});

    // The footer's height depends on the page count and the page count on the footer's
    // height: lay out again until the count holds.
    int pageCount = 1;
    QList<LaidOutPage> pages;
    Builder::Footer footer;
    // Each pass paginates using the footer sized for the guessed count. For example, a first guess
    // of 1 yields 3 pages, the next pass uses "of 3", and if that still yields 3 pages the loop
    // stops.
    for (int pass = 0; pass < maxPasses; ++pass) {
        footer = build.footer(business, pageCount);
        Paginator paginator(marginTop + header.height, height - marginBottom - footer.height);
        for (const BodyBlock &block : blocks)
            paginator.place(block);
        pages = std::move(paginator.pages);
        if (int(pages.size()) == pageCount)
            break;
        pageCount = int(pages.size());
    }
    // If the count never settled, the last pagination stands and the footer is rebuilt so its "of
    // N" matches the pages produced.
    if (int(pages.size()) != pageCount) {
        pageCount = int(pages.size());
        footer = build.footer(business, pageCount);
    }

    DocumentLayout layout;
    layout.pages.reserve(pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        LaidOutPage page;
        // The header is placed at the margins. The body pages were already shifted by the
        // Paginator, so they are added unchanged.
        appendShifted(header.items, QPointF(marginLeft, marginTop), page);
        appendShifted(pages[i], QPointF(), page);
        // Page numbers are one-based.
        build.placeFooter(page, business, footer, i + 1, pageCount);
        layout.pages.append(std::move(page));
    }
    return layout;
}
