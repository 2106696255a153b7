#pragma once

// The page layout of a printed document: header and footer on every page, the body
// flowing from page to page, tables split between rows with their header row repeated.
// Positions are in points from the page's top left corner.

#include "documents/text_measurer.h"
#include "model/business_details.h"
#include "model/printable_document.h"

#include <QRectF>

#include <stdexcept>

struct PlacedText {
    QRectF rect; // the text wraps at the rect's width
    QString text;
    TextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct PlacedFill {
    QRectF rect;
    QColor colour;
};

struct PlacedBox {
    QRectF rect;
    QColor border;
    double borderWidth = 1;
    double radius = 0;
};

struct LaidOutPage {
    QList<PlacedText> texts;
    QList<PlacedFill> fills; // drawn before the texts
    QList<PlacedBox> boxes;
};

struct DocumentLayout {
    QList<LaidOutPage> pages;
};

// A block that cannot be split and fits on no page.
class DocumentLayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString businessNamePlaceholder = QStringLiteral("Your business name");

DocumentLayout layoutDocument(const PrintableDocument &document, const BusinessDetails &business,
                              TextMeasurer &measurer);
