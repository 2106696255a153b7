#pragma once

// How the page layout learns the size of a text: the PDF renderer's measures with the
// document fonts; tests give fixed sizes.

#include "documents/document_style.h"

#include <QList>
#include <QString>

// One laid-out line: its characters in the text and its height in points.
struct TextLine {
    int start = 0;
    int length = 0;
    double height = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The width of the text on one line, in points.
    virtual double naturalWidth(const QString &text, const TextStyle &style) = 0;
    // The lines of the text wrapped at `width` points; an empty text is one empty line.
    virtual QList<TextLine> lines(const QString &text, const TextStyle &style, double width) = 0;
};
