#pragma once

#include "documents/text_measurer.h"

// Every character half its point size wide, every line 1.2 times its size tall; wraps
// between any two characters.
class FakeMeasurer : public TextMeasurer {
public:
    static double charWidth(const TextStyle &s) { return s.size * 0.5; }
    static double lineHeight(const TextStyle &s) { return s.size * 1.2; }

    double naturalWidth(const QString &text, const TextStyle &style) override
    {
        return text.size() * charWidth(style);
    }
    QList<TextLine> lines(const QString &text, const TextStyle &style, double width) override
    {
        const int perLine = std::max(1, int(width / charWidth(style)));
        QList<TextLine> out;
        for (int start = 0; start < text.size(); start += perLine)
            out.append({start, int(std::min<qsizetype>(perLine, text.size() - start)), lineHeight(style)});
        if (out.isEmpty())
            out.append({0, 0, lineHeight(style)});
        return out;
    }
};
