#pragma once

// The lenient readers as they were first written, with regular expressions: slow on long
// texts (they backtrack), but plain to read. The readers in use must give the same
// results for every text.

#include "text/lenient_parse.h"

#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace reference {
inline std::optional<QDate> buildDate(int year, int month, int day);
inline std::optional<QDate> parseFreeTextDate(const ValueParser &parser, QStringView text);

namespace detail {
// Digits are ASCII only: other scripts' digits would not read as numbers. White space
// after a date is any white space, such as the no-break space spreadsheets put before a time.
inline constexpr auto datePatternOptions =
    QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption;

inline const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[T\\s].*)?$"),
                                       datePatternOptions);
    return re;
}

inline const QRegularExpression &dayMonthYearPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2})[/\\-.]([0-9]{1,2})[/\\-.]([0-9]{2,4})(?:\\s.*)?$"),
        datePatternOptions);
    return re;
}

inline const QRegularExpression &yearSlashPattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})[/.]([0-9]{1,2})[/.]([0-9]{1,2})(?:[T\\s].*)?$"),
                                       datePatternOptions);
    return re;
}

inline const QRegularExpression &numberTokenPattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})(?:st|nd|rd|th)?$"));
    return re;
}

inline const QRegularExpression &plainNumberPattern()
{
    static const QRegularExpression re(QStringLiteral("^[+\\-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return re;
}

// A currency word written with a full stop before the amount ("Rs. 1,500"), after an
// optional sign; its full stop would otherwise read as a decimal mark.
inline const QRegularExpression &leadingCurrencyWord()
{
    static const QRegularExpression re(QStringLiteral("^([+\\-]?)\\s*\\p{L}+\\.\\s*"));
    return re;
}

inline int monthOfWord(QStringView token)
{
    static const char16_t *const months[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                             u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
    if (token.size() < 3)
        return 0;
    const QStringView head = token.first(3);
    for (int i = 0; i < 12; ++i)
        if (head == QStringView(months[i]))
            return i + 1;
    return 0;
}

inline std::optional<QDate> fromGroups(const QRegularExpressionMatch &m)
{
    return buildDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

inline std::optional<QDate> fromWords(QStringView text)
{
    QString cleaned = text.toString().toLower();
    cleaned.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList tokens = cleaned.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int month = 0, day = 0, year = -1; // year -1: unset (0000 is a year, refused later)
    for (const QString &token : tokens) {
        if (month == 0) {
            if (const int m = monthOfWord(token)) {
                month = m;
                continue;
            }
        }
        const QRegularExpressionMatch match = numberTokenPattern().match(token);
        if (!match.hasMatch())
            continue;
        const QString digits = match.captured(1);
        const int n = digits.toInt();
        if (digits.size() == 4 && year < 0)
            year = n;
        else if (n >= 1 && n <= 31 && day == 0)
            day = n;
    }
    if (month == 0 || day == 0 || year < 0)
        return std::nullopt;
    return buildDate(year, month, day);
}
} // namespace detail
using namespace detail;

inline std::optional<QDate> buildDate(int year, int month, int day)
{
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

inline std::optional<QDate> parseDate(const ValueParser &parser, QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto m = isoPattern().match(trimmed); m.hasMatch())
        return fromGroups(m);
    if (const auto m = dayMonthYearPattern().match(trimmed); m.hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        int year = m.captured(3).toInt();
        if (year < 100)
            year += 2000;
        // Month-first only when the second number cannot be a month.
        if (first <= 12 && second > 12)
            return buildDate(year, first, second);
        return buildDate(year, second, first);
    }
    return reference::parseFreeTextDate(parser, trimmed);
}

inline std::optional<QDate> parseFreeTextDate(const ValueParser &, QStringView text)
{
    const QString s = text.toString();
    if (const auto m = yearSlashPattern().match(s); m.hasMatch())
        return fromGroups(m);
    return fromWords(text);
}

inline double parsePlainNumber(QStringView text)
{
    if (text.isEmpty())
        return 0.0;
    if (!plainNumberPattern().match(text).hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    // The pattern admits ASCII only; read it without the process locale.
    const std::string ascii = text.toString().toStdString();
    const bool minus = ascii.front() == '-';
    const size_t start = (ascii.front() == '-' || ascii.front() == '+') ? 1 : 0;
    double v = 0.0;
    const auto [end, error] = std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), v);
    if (error == std::errc::result_out_of_range) {
        // Too many integer digits is an infinity (refused by parseNumber); a fraction too
        // small to hold is 0.
        const size_t firstNonZero = ascii.find_first_not_of("0", start);
        const bool large = firstNonZero != std::string::npos && ascii[firstNonZero] != '.';
        v = large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != ascii.data() + ascii.size()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return minus ? -v : v;
}

inline double parseNumber(QStringView text)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QString s = text.trimmed().toString();
    if (s.isEmpty())
        return nan;
    const bool negative = s.size() >= 2 && s.startsWith(u'(') && s.endsWith(u')');
    s.remove(QLatin1Char('('));
    s.remove(QLatin1Char(')'));
    s = s.trimmed();

    // "1,500/-" marks a whole amount; "Rs. 1,500" carries a full stop that is no decimal mark.
    if (s.endsWith(QStringLiteral("/-")))
        s.chop(2);
    s.replace(leadingCurrencyWord(), QStringLiteral("\\1"));

    QString kept;
    kept.reserve(s.size());
    for (const QChar c : std::as_const(s))
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'+' || c == u'-')
            kept += c;
    if (kept.isEmpty())
        return nan;

    const bool hasComma = kept.contains(u',');
    const bool hasPoint = kept.contains(u'.');
    if (hasComma && hasPoint) {
        if (kept.lastIndexOf(u'.') > kept.lastIndexOf(u',')) {
            kept.remove(QLatin1Char(','));
        } else {
            kept.remove(QLatin1Char('.'));
            kept[kept.indexOf(u',')] = u'.';
        }
    } else if (hasComma) {
        const QStringList parts = kept.split(QLatin1Char(','));
        if (parts.size() == 2 && parts[1].size() <= 2)
            kept = parts[0] + QLatin1Char('.') + parts[1];
        else
            kept.remove(QLatin1Char(','));
    }

    const double v = reference::parsePlainNumber(kept);
    if (!std::isfinite(v))
        return nan;
    return negative ? -std::fabs(v) : v;
}
} // namespace reference
