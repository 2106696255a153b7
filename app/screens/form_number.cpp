/*
 * Turns typed amount text into a double by normalising it first: brackets around the whole text
 * mark a negative, only ASCII digits and . , + - are kept, and a lone comma is a decimal comma
 * only when it appears once with at most two digits after it ("12,5" is 12.5, "1,234" is 1234).
 * Anything that is then not a plain decimal gives NaN.
 */
#include "screens/form_number.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <limits>

double readTypedNumber(QStringView input)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QString t = input.trimmed().toString();
    if (t.isEmpty())
        return nan;
    const bool negative = t.startsWith(u'(') && t.endsWith(u')');
    t.remove(u'(');
    t.remove(u')');
    QString kept;
    for (QChar c : std::as_const(t))
        if (c.isDigit() && c.unicode() < 128)
            kept.append(c);
        else if (c == u'.' || c == u',' || c == u'+' || c == u'-')
            kept.append(c);
    if (kept.isEmpty())
        return nan;
    const bool hasComma = kept.contains(u','), hasDot = kept.contains(u'.');
    // With both separators the later one is the decimal point: "1.234,56" and "1,234.56" both
    // become "1234.56".
    if (hasComma && hasDot) {
        if (kept.lastIndexOf(u'.') > kept.lastIndexOf(u',')) {
            kept.remove(u',');
        } else {
            kept.remove(u'.');
            kept.replace(kept.indexOf(u','), 1, QStringLiteral("."));
        }
    } else if (hasComma) {
        const QStringList parts = kept.split(u',');
        if (parts.size() == 2 && parts[1].size() <= 2)
            kept = parts[0] + u'.' + parts[1];
        else
            kept.remove(u',');
    }
    if (kept.isEmpty())
        return 0.0;
    static const QRegularExpression plain(QStringLiteral("^[+\\-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(kept).hasMatch())
        return nan;
    bool ok = false;
    const double d = kept.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return nan;
    // Brackets force the sign: "(-5)" gives -5 too.
    return negative ? -std::fabs(d) : d;
}
