#pragma once

// Renders a printed document to a multi-page A4 PDF with the document fonts.

#include "documents/document_fonts.h"
#include "documents/document_layout.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFont>

#include <optional>

// Measures with QTextLayout (shaping and bidi) at 720 dpi, where a point is ten pixels, so
// every size is an exact pixel size.
class QtTextMeasurer : public TextMeasurer {
public:
    explicit QtTextMeasurer(std::optional<DocumentFontTheme> theme) : m_theme(std::move(theme)) {}
    QFont font(const TextStyle &style) const;
    double naturalWidth(const QString &text, const TextStyle &style) override;
    QList<TextLine> lines(const QString &text, const TextStyle &style, double width) override;

private:
    std::optional<DocumentFontTheme> m_theme;
};

struct RenderedPdf {
    QByteArray bytes;
    bool documentFonts = false; // false: the standard fonts stood in for them
    std::optional<DocumentFontTheme> theme; // the fonts the bytes were rendered with
};

class QPagedPaintDevice;
// Lays out and paints the pages of renderPdfBytes on another device (a printer), on the
// calling thread: the A4 pages scaled to fit the device's paper, from its corner (the
// device prints its full page). Throws DocumentLayoutError or std::runtime_error.
void paintDocumentPages(QPagedPaintDevice &device, const PrintableDocument &document, const BusinessDetails &business,
                        const std::optional<DocumentFontTheme> &theme);

// Lays out and paints on the calling thread; throws DocumentLayoutError or std::runtime_error.
QByteArray renderPdfBytes(const PrintableDocument &document, const BusinessDetails &business,
                          const std::optional<DocumentFontTheme> &theme);

// Loads the fonts, then renders on a worker thread so the window keeps responding.
QCoro::Task<RenderedPdf> renderDocumentPdf(PrintableDocument document, BusinessDetails business);
