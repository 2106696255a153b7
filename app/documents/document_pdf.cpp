/*
 * Turns a laid-out document into painted pages using Qt's text engine. QtTextMeasurer measures
 * text with QTextLayout at 720 dpi and reports sizes in points to layoutDocument. paintPage then
 * lays out each placed text again with the same font and options, so its line breaks match the
 * measured heights. renderPdfBytes paints the pages into an in-memory A4 PDF, and
 * paintDocumentPages paints them scaled onto a printer. renderDocumentPdf loads the fonts first,
 * then renders on a worker thread, returning any error as text and throwing it on the caller's
 * side.
 */
#include "documents/document_pdf.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QtConcurrent>

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace {
constexpr int dpi = 720;
// 720 / 72 = 10 pixels per point.
constexpr double pixelsPerPoint = dpi / 72.0;

QTextOption textOption(Qt::Alignment alignment)
{
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when the word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Absolute: an Arabic text stays where a Latin one would.
    option.setAlignment(alignment | Qt::AlignAbsolute);
    return option;
}

// QTextLayout breaks a line only at U+2028, not at the breaks people type: the text as it
// is laid out has each "\n", "\r\n" and "\r" as a line separator. Every character keeps
// its place, so the laid-out lines index the caller's text (the "\r" of a "\r\n" becomes
// a space at the end of its line, which takes no room there).
QString withLineSeparators(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "\r\n" becomes a space followed by a separator, giving one break. A lone "\r" or "\n"
        // becomes a separator. The text's length never changes.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            text[i] = u' ';
        else if (text[i] == u'\n' || text[i] == u'\r')
            text[i] = QChar::LineSeparator;
    }
    return text;
}

// Lays the text out at `width` points; calls `line` with each line and its top in pixels.
template<class F>
void layOut(QTextLayout &layout, double width, F &&line)
{
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // Widths are given in points and converted to pixels; each line is placed directly below
        // the previous one.
        l.setLineWidth(width * pixelsPerPoint);
        l.setPosition(QPointF(0, y));
        line(l);
        y += l.height();
    }
    layout.endLayout();
}

void paintPage(QPainter &painter, const LaidOutPage &page, QtTextMeasurer &measurer)
{
    // Converts a rect in points to layout pixels.
    const auto px = [](const QRectF &r) {
        return QRectF(r.x() * pixelsPerPoint, r.y() * pixelsPerPoint, r.width() * pixelsPerPoint,
                      r.height() * pixelsPerPoint);
    };
    // Fills are drawn first, then boxes, then texts on top.
    for (const PlacedFill &f : page.fills)
        painter.fillRect(px(f.rect), f.colour);
    for (const PlacedBox &b : page.boxes) {
        const double w = b.borderWidth * pixelsPerPoint;
        painter.setPen(QPen(b.border, w));
        painter.setBrush(Qt::NoBrush);
        const double r = b.radius * pixelsPerPoint;
        // The rect is inset by half the pen width, so the stroke stays inside it.
        painter.drawRoundedRect(px(b.rect).adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
    }
    for (const PlacedText &t : page.texts) {
        // Empty texts are skipped; lines() still gives them a line of height.
        if (t.text.isEmpty())
            continue;
        QTextLayout layout(withLineSeparators(t.text), measurer.font(t.style));
        layout.setTextOption(textOption(t.alignment));
        layOut(layout, t.rect.width(), [](QTextLine &) {});
        painter.setPen(t.style.colour);
        // Text is drawn from the rect's top-left corner; the rect's height does not clip it.
        layout.draw(&painter, px(t.rect).topLeft());
    }
}
} // namespace

QFont QtTextMeasurer::font(const TextStyle &style) const
{
    QFont f;
    // Without a theme the font keeps QFont's default family.
    if (m_theme) {
        // The weight's own family comes first, then the fallbacks for characters it lacks.
        QStringList families = {style.bold ? m_theme->boldFamily : m_theme->baseFamily};
        families += m_theme->fallbackFamilies;
        f.setFamilies(families);
    }
    // Truncated to whole pixels: 9.5 pt becomes exactly 95 px.
    f.setPixelSize(int(style.size * pixelsPerPoint));
    f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double QtTextMeasurer::naturalWidth(const QString &text, const TextStyle &style)
{
    if (text.isEmpty())
        return 0;
    // The widest of its lines.
    const QFontMetricsF metrics(font(style));
    double widest = 0;
    // Each typed line is measured separately, and the widest is converted back to points.
    for (const QString &line : withLineSeparators(text).split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest / pixelsPerPoint;
}

QList<TextLine> QtTextMeasurer::lines(const QString &text, const TextStyle &style, double width)
{
    QList<TextLine> out;
    const QFont f = font(style);
    if (!text.isEmpty()) {
        QTextLayout layout(withLineSeparators(text), f);
        layout.setTextOption(textOption(Qt::AlignLeft));
        layOut(layout, width, [&](QTextLine &l) {
            // Starts and lengths index the caller's text because withLineSeparators keeps every
            // character in place.
            out.append({l.textStart(), l.textLength(), l.height() / pixelsPerPoint});
        });
    }
    // Empty text still yields one zero-length line of the font's height, so an empty cell takes up
    // a row.
    if (out.isEmpty())
        out.append({0, 0, QFontMetricsF(f).height() / pixelsPerPoint});
    return out;
}

QByteArray renderPdfBytes(const PrintableDocument &document, const BusinessDetails &business,
                          const std::optional<DocumentFontTheme> &theme)
{
    QtTextMeasurer measurer(theme);
    const DocumentLayout layout = layoutDocument(document, business, measurer);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Zero margins put layout coordinates at the page's corner.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Tarnwell"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF could not be started");
        for (int i = 0; i < layout.pages.size(); ++i) {
            // Pages after the first are added before they are painted.
            if (i > 0)
                writer.newPage();
            paintPage(painter, layout.pages[i], measurer);
        }
        painter.end();
    }
    return buffer.data();
}

void paintDocumentPages(QPagedPaintDevice &device, const PrintableDocument &document, const BusinessDetails &business,
                        const std::optional<DocumentFontTheme> &theme)
{
    QtTextMeasurer measurer(theme);
    const DocumentLayout layout = layoutDocument(document, business, measurer);
    const QRectF paper = device.pageLayout().fullRect(QPageLayout::Point);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    // The smaller ratio keeps the whole A4 page on the paper. On US Letter, min(612 / 595.28, 792
    // / 841.89) ≈ 0.94.
    const double fit = std::min(paper.width() / a4.width(), paper.height() / a4.height());
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The printer could not be started");
    // The layout's pixels are 720 to the inch; the device's are its own.
    painter.scale(fit * device.logicalDpiX() / dpi, fit * device.logicalDpiY() / dpi);
    for (int i = 0; i < layout.pages.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            // The painter is ended before throwing, so the device is not left mid-job.
            painter.end();
            throw std::runtime_error("The printer refused a new page");
        }
        paintPage(painter, layout.pages[i], measurer);
    }
    if (!painter.end())
        throw std::runtime_error("The printer could not finish the document");
}

QCoro::Task<RenderedPdf> renderDocumentPdf(PrintableDocument document, BusinessDetails business)
{
    // Fonts are loaded on the calling thread before the worker starts; the worker receives its own
    // copy of the theme.
    const std::optional<DocumentFontTheme> theme = co_await loadDocumentFonts();
    // An exception does not cross QtConcurrent's boundary: it comes back as its text.
    using Outcome = std::variant<QByteArray, QString>;
    // The document and business details are moved into the task, so the worker owns its copies.
    QFuture<Outcome> rendering = QtConcurrent::run([document = std::move(document), business = std::move(business),
                                                    theme]() -> Outcome {
        try {
            return renderPdfBytes(document, business, theme);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    });
    const Outcome outcome = co_await rendering;
    if (const QString *error = std::get_if<QString>(&outcome))
        throw std::runtime_error(error->toStdString());
    // documentFonts is true only when a theme was loaded, matching the theme returned alongside
    // the bytes.
    co_return RenderedPdf{std::get<QByteArray>(outcome), theme.has_value(), theme};
}
