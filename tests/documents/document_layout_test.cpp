/*
 * Lays printable documents out into pages with a fake text measurer whose widths and line heights
 * follow fixed rules, so positions can be checked to the point. Small helpers list or find placed
 * texts and build a three-column table, and the fixture lays out with a default business name. The
 * tests cover the header and footer of a one-page document, and a long table that repeats its
 * header across pages and ends with its totals row. They also cover column widths, empty tables,
 * signature boxes, splitting of tall notes, blocks that fit no page, the half-page limit of the
 * header's right column, and room the footer keeps for the page number.
 */
#include "documents/document_layout.h"
#include "fake_measurer.h"
#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DocumentPage;

namespace {
// The texts of a page in the order they were placed.
QStringList textsOf(const LaidOutPage &page)
{
    QStringList out;
    for (const PlacedText &t : page.texts)
        out.append(t.text);
    return out;
}

// First text exactly equal to `text`, or null.
const PlacedText *findText(const LaidOutPage &page, const QString &text)
{
    for (const PlacedText &t : page.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// Each row is "Row i", i, "1,000". Columns 1 and 2 are numeric, and the totals row is added only
// on request.
DocumentTable tableOf(int rows, bool totals = false)
{
    DocumentTable t;
    t.title = u"Stock"_s;
    t.headers = {u"Car"_s, u"Days"_s, u"Value"_s};
    for (int i = 0; i < rows; ++i)
        t.rows.append({u"Row "_s + QString::number(i), QString::number(i), u"1,000"_s});
    if (totals)
        t.totalsRow = QList<QString>{u"Total"_s, u""_s, u"9,999"_s};
    t.numericColumns = {1, 2};
    return t;
}

class Layout : public ::testing::Test {
protected:
    // The default business details carry only a name; a test that passes {} gets the placeholder
    // instead.
    DocumentLayout lay(const PrintableDocument &d, const BusinessDetails &b = {u"Motors"_s, {}, {}, {}})
    {
        return layoutDocument(d, b, measurer);
    }
    FakeMeasurer measurer;
};
} // namespace

// No number or date is given, so the header's right column holds only the title.
TEST_F(Layout, OnePageDocumentWithHeaderAndFooter)
{
    PrintableDocument d{.title = u"Sale invoice"_s, .rows = {{u"Customer"_s, u"Ayesha"_s}}};
    const DocumentLayout layout = lay(d, {});
    ASSERT_EQ(layout.pages.size(), 1);
    const LaidOutPage &page = layout.pages[0];
    // Placeholder for an empty name; no lines for an empty address, phone, number or date.
    EXPECT_EQ(textsOf(page), QStringList({businessNamePlaceholder, u"SALE INVOICE"_s, u"Customer"_s, u"Ayesha"_s,
                                          u"Page 1 of 1"_s}));
    const PlacedText *title = findText(page, u"SALE INVOICE"_s);
    EXPECT_EQ(title->alignment, Qt::AlignRight);
    EXPECT_NEAR(title->rect.right(), marginLeft + bodyWidth, 1e-6);
    EXPECT_EQ(title->style, DocumentText::title);
    const PlacedText *pageNumber = findText(page, u"Page 1 of 1"_s);
    EXPECT_NEAR(pageNumber->rect.bottom(), height - marginBottom, 1e-6);
    EXPECT_NEAR(pageNumber->rect.right(), marginLeft + bodyWidth, 1e-6);
    // The accent rule under the header, 10 below the taller column.
    ASSERT_FALSE(page.fills.isEmpty());
    // 16 × 1.2 is the height of one 16-point line under the fake measurer. The rule follows 10
    // below it and is 2 high.
    EXPECT_EQ(page.fills[0].rect, QRectF(marginLeft, marginTop + 16 * 1.2 + 10, bodyWidth, 2));
    const PlacedText *label = findText(page, u"Customer"_s);
    EXPECT_NEAR(label->rect.top(), marginTop + 16 * 1.2 + 10 + 2 + 14 + 2, 1e-6);
    EXPECT_EQ(findText(page, u"Ayesha"_s)->rect.left(), marginLeft + 120);
}

TEST_F(Layout, LongTableRepeatsItsHeaderAndEndsWithTheTotalsRow)
{
    PrintableDocument d{.title = u"Stock aging"_s, .tables = {tableOf(200, true)}, .totals = {{u"Sum"_s, u"1"_s}}};
    const DocumentLayout layout = lay(d);
    // 200 rows must span more than three pages.
    ASSERT_GT(layout.pages.size(), 3);
    const int count = int(layout.pages.size());
    double previousTop = 0;
    int rowsSeen = 0;
    for (int i = 0; i < count; ++i) {
        const LaidOutPage &page = layout.pages[i];
        const QStringList texts = textsOf(page);
        // Every page must state its number out of the final count, so the count is known only
        // after the whole layout is done.
        EXPECT_TRUE(texts.contains(u"Page %1 of %2"_s.arg(i + 1).arg(count))) << i;
        // The header row's cells come first on every page, above every data row.
        const PlacedText *header = findText(page, u"Car"_s);
        ASSERT_TRUE(header) << "page " << i;
        for (const PlacedText &t : page.texts)
            if (t.text.startsWith(u"Row "_s)) {
                EXPECT_GT(t.rect.top(), header->rect.bottom()) << i;
                ++rowsSeen;
            }
        EXPECT_EQ(texts.contains(u"Stock"_s), i == 0) << "the title prints once";
        previousTop = header->rect.top();
    }
    // Counted over all pages, so a row dropped at a page break, or printed on two pages, fails
    // this.
    EXPECT_EQ(rowsSeen, 200);
    const LaidOutPage &last = layout.pages.last();
    const PlacedText *totals = findText(last, u"Total"_s);
    ASSERT_TRUE(totals);
    for (const PlacedText &t : last.texts) {
        if (t.text.startsWith(u"Row "_s)) {
            EXPECT_LT(t.rect.top(), totals->rect.top());
        }
    }
    EXPECT_TRUE(findText(last, u"Sum"_s)) << "the totals box after the table";
    EXPECT_GT(previousTop, 0);
    // Right-aligned numeric columns, left-aligned text ones.
    EXPECT_EQ(findText(last, u"9,999"_s)->alignment, Qt::AlignRight);
    EXPECT_EQ(totals->alignment, Qt::AlignLeft);
}

TEST_F(Layout, ColumnWidthsFillTheBody)
{
    // Runs with the usual table and with one whose natural widths far exceed the body, so the
    // widths must be fitted down as well as spread out.
    for (const DocumentTable &t : {tableOf(3), [] {
             DocumentTable wide;
             wide.headers = {QString(300, u'x'), u"b"_s};
             wide.rows = {{u"a"_s, QString(200, u'y')}};
             return wide;
         }()}) {
        const DocumentLayout layout = lay({.title = u"T"_s, .tables = {t}});
        const LaidOutPage &page = layout.pages[0];
        // The cell texts stand 5 inside their columns: the last one ends 5 before the body's edge.
        double right = 0;
        for (const PlacedText &text : page.texts)
            if (text.text == t.headers.last())
                right = text.rect.right();
        EXPECT_NEAR(right, marginLeft + bodyWidth - 5, 1e-6);
        double widths = 0;
        for (const QString &h : t.headers)
            widths += findText(page, h)->rect.width() + 10;
        EXPECT_NEAR(widths, bodyWidth, 1e-6);
    }
}

TEST_F(Layout, EmptyTablesAndTablesWithoutColumns)
{
    // A table with no rows but a totals row.
    DocumentTable empty = tableOf(0, true);
    const LaidOutPage page = lay({.title = u"T"_s, .tables = {empty}}).pages[0];
    EXPECT_TRUE(findText(page, u"Car"_s));
    EXPECT_TRUE(findText(page, u"Total"_s));
    // Header fill, a rule under the header and one under the totals row (after the header's rule).
    int rules = 0;
    for (const PlacedFill &f : page.fills)
        rules += f.colour == DocumentColour::rule;
    EXPECT_EQ(rules, 2);

    // Without headers there are no columns, so the title still prints while the stray row is
    // dropped.
    DocumentTable noColumns;
    noColumns.title = u"Nothing"_s;
    noColumns.rows = {{u"stray"_s}};
    const LaidOutPage bare = lay({.title = u"T"_s, .tables = {noColumns}}).pages[0];
    EXPECT_TRUE(findText(bare, u"Nothing"_s));
    EXPECT_FALSE(findText(bare, u"stray"_s));
}

TEST_F(Layout, SignaturePositions)
{
    // With up to three boxes of 150, the first sits at the left edge and the last at the right
    // edge, and a middle box is centred between them. With four boxes the width becomes (body − 3
    // gaps of 16) / 4, so they fit with 16 between each.
    const struct {
        int count;
        QList<double> lefts;
        double width;
    } cases[] = {
        {1, {0}, 150},
        {2, {0, bodyWidth - 150}, 150},
        {3, {0, (bodyWidth - 150) / 2, bodyWidth - 150}, 150},
        // Four boxes of 150 do not fit with room between them: they shrink.
        {4, {}, (bodyWidth - 3 * 16) / 4},
    };
    for (const auto &c : cases) {
        QList<QString> labels;
        for (int i = 0; i < c.count; ++i)
            labels.append(u"Sign "_s + QString::number(i));
        const LaidOutPage page = lay({.title = u"T"_s, .signatureLabels = labels}).pages[0];
        QList<double> lefts;
        for (int i = 0; i < c.count; ++i) {
            const PlacedText *t = findText(page, labels[i]);
            ASSERT_TRUE(t);
            EXPECT_NEAR(t->rect.width(), c.width, 1e-6) << c.count;
            EXPECT_EQ(t->alignment, Qt::AlignHCenter);
            lefts.append(t->rect.left() - marginLeft);
        }
        // No expected left edges are given for four boxes; for them only the fit and the gaps are
        // checked.
        for (int i = 0; i < c.lefts.size(); ++i)
            EXPECT_NEAR(lefts[i], c.lefts[i], 1e-6) << c.count << " box " << i;
        EXPECT_LE(lefts.last() + c.width, bodyWidth + 1e-6);
        for (int i = 1; i < lefts.size(); ++i)
            EXPECT_GE(lefts[i] - lefts[i - 1] - c.width, 16 - 1e-6);
    }
}

TEST_F(Layout, NoteTallerThanAPageIsSplitBetweenLines)
{
    // 9-pt text: 4.5 wide, 10.8 tall, 116 characters to a line; 200 lines do not fit on one page.
    const QString note(116 * 200, u'n');
    const DocumentLayout layout = lay({.title = u"T"_s, .note = note});
    ASSERT_GE(layout.pages.size(), 3);
    QString printed;
    for (const LaidOutPage &page : layout.pages)
        for (const PlacedText &t : page.texts)
            if (t.style == DocumentText::note) {
                printed += t.text;
                // Each note piece must end above an 8-point line, 8 × 1.2, at the page's bottom
                // margin.
                EXPECT_LE(t.rect.bottom(), height - marginBottom - 8 * 1.2 + 1e-6);
            }
    EXPECT_EQ(printed, note);

    // A note that fits on a page moves to the next one whole.
    PrintableDocument d{.title = u"T"_s, .tables = {tableOf(60)}, .note = QString(116 * 20, u'm')};
    const DocumentLayout moved = lay(d);
    int pieces = 0;
    for (const LaidOutPage &page : moved.pages)
        for (const PlacedText &t : page.texts)
            pieces += t.style == DocumentText::note;
    EXPECT_EQ(pieces, 1);
}

TEST_F(Layout, BlockThatFitsNoPageFails)
{
    // A row label of 800 lines: taller than any page, and a row is never split.
    const PrintableDocument d{.title = u"T"_s, .rows = {{QString(24 * 800, u'x'), u"v"_s}}};
    // The layout throws instead of cutting a row or printing past the page.
    EXPECT_THROW(lay(d), DocumentLayoutError);
}

TEST_F(Layout, WideHeaderRightColumnWrapsAtHalfThePage)
{
    // The title is given in lower case, and it is found below in upper case.
    const PrintableDocument d{.title = QString(200, u't'), .number = u"DL-0001"_s};
    const LaidOutPage page = lay(d).pages[0];
    const PlacedText *title = findText(page, QString(200, u'T'));
    ASSERT_TRUE(title);
    // With a 200-character title the right column is capped at half the body width. It then wraps
    // to more than two 13-point lines, and the business name stays to its left.
    EXPECT_NEAR(title->rect.width(), bodyWidth / 2, 1e-6);
    EXPECT_GT(title->rect.height(), 13 * 1.2 * 2);
    const PlacedText *name = findText(page, u"Motors"_s);
    EXPECT_LE(name->rect.right(), title->rect.left());
}

TEST_F(Layout, FooterReservesTheWidestPageNumber)
{
    const QString footerText(400, u'f');
    PrintableDocument d{.title = u"T"_s, .tables = {tableOf(400)}};
    const DocumentLayout layout = lay(d, {u"M"_s, {}, {}, footerText});
    const int count = int(layout.pages.size());
    ASSERT_GE(count, 10);
    double widest = 0;
    // The widest "Page i of n" over all pages. A two-digit page number is wider than a one-digit
    // one, and the footer text must leave room for the widest on every page.
    for (int i = 1; i <= count; ++i)
        widest = std::max(widest, measurer.naturalWidth(u"Page %1 of %2"_s.arg(i).arg(count), DocumentText::footer));
    for (const LaidOutPage &page : layout.pages) {
        const PlacedText *footer = findText(page, footerText);
        ASSERT_TRUE(footer);
        // Wraps over several lines, and keeps clear of the page number.
        EXPECT_GT(footer->rect.height(), 8 * 1.2);
        EXPECT_LE(footer->rect.right(), marginLeft + bodyWidth - widest);
        for (const PlacedText &t : page.texts) {
            if (t.style == DocumentText::tableCell) {
                EXPECT_LE(t.rect.bottom(), footer->rect.top());
            }
        }
    }
}
