#include "text/lenient_parse.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <limits>

namespace {
// The readers below match the date and number shapes in one pass over the text, without
// backtracking, so a text costs time linear in its length whatever it holds. Digits are
// ASCII only: other scripts' digits would not read as numbers.

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The length of the run of ASCII digits at a place.
qsizetype digitRun(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return end - at;
}

// White space after a date is any white space, such as the no-break space spreadsheets
// put before a time: the separators, the ASCII controls from tab to carriage return, and
// the next line and Mongolian vowel separator characters.
bool isDateSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0x180E;
}

// The rest of a date text: nothing, or a time after "T" or white space (when allowed).
bool isDateEnd(QStringView text, qsizetype at, bool orT)
{
    return at == text.size() || isDateSpace(text[at]) || (orT && text[at] == u'T');
}

struct DateFields {
    int first = 0, second = 0, third = 0;
};

// "<n1><sep><n2><sep><n3>" and the rest, where each ni has between its bounds of digits
// and the two separators are among seps.
std::optional<DateFields> dateFields(QStringView text, std::array<qsizetype, 6> bounds, QStringView seps, bool orT)
{
    DateFields fields;
    int *const values[3] = {&fields.first, &fields.second, &fields.third};
    qsizetype at = 0;
    for (int part = 0; part < 3; ++part) {
        const qsizetype n = digitRun(text, at);
        if (n < bounds[size_t(2 * part)] || n > bounds[size_t(2 * part + 1)])
            return std::nullopt;
        *values[part] = text.sliced(at, n).toInt();
        at += n;
        if (part == 2)
            break;
        if (at == text.size() || !seps.contains(text[at]))
            return std::nullopt;
        ++at;
    }
    if (!isDateEnd(text, at, orT))
        return std::nullopt;
    return fields;
}

// yyyy-M-d, then anything after "T" or white space.
std::optional<DateFields> isoFields(QStringView text)
{
    return dateFields(text, {4, 4, 1, 2, 1, 2}, u"-", true);
}

// d/M/yy to dd-MM-yyyy (with "/", "-" or "."), then anything after white space.
std::optional<DateFields> dayMonthYearFields(QStringView text)
{
    return dateFields(text, {1, 2, 1, 2, 2, 4}, u"/-.", false);
}

// yyyy/M/d or yyyy.M.d, then anything after "T" or white space.
std::optional<DateFields> yearSlashFields(QStringView text)
{
    return dateFields(text, {4, 4, 1, 2, 1, 2}, u"/.", true);
}

// 1 to 4 digits, with an ordinal ending ("1st", "22nd", "3rd", "4th") or none.
std::optional<QStringView> numberToken(QStringView token)
{
    const qsizetype n = digitRun(token, 0);
    if (n < 1 || n > 4)
        return std::nullopt;
    const QStringView ending = token.sliced(n);
    if (!ending.isEmpty() && ending != u"st" && ending != u"nd" && ending != u"rd" && ending != u"th")
        return std::nullopt;
    return token.first(n);
}

// An optional sign, then digits with an optional decimal point, or a point and digits.
// One final line feed passes as well, as the end of a line does for a regular
// expression's "$"; reading the digits then decides.
bool isPlainNumber(QStringView text)
{
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == u'\n')
        --end;
    qsizetype at = 0;
    if (at < end && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const qsizetype whole = digitRun(text.first(end), at);
    at += whole;
    if (whole > 0) {
        if (at < end && text[at] == u'.')
            ++at;
        at += digitRun(text.first(end), at);
        return at == end;
    }
    if (at == end || text[at] != u'.')
        return false;
    const qsizetype fraction = digitRun(text.first(end), at + 1);
    return fraction > 0 && at + 1 + fraction == end;
}

bool isAsciiSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A currency word written with a full stop before the amount ("Rs. 1,500"), after an
// optional sign; its full stop would otherwise read as a decimal mark. The text without
// the word, its full stop and the space around them, the sign kept.
QString withoutLeadingCurrencyWord(const QString &s)
{
    qsizetype at = 0;
    if (at < s.size() && (s[at] == u'+' || s[at] == u'-'))
        ++at;
    const qsizetype sign = at;
    while (at < s.size() && isAsciiSpace(s[at]))
        ++at;
    const qsizetype word = at;
    while (at < s.size()) {
        // A letter of any script, also one beyond the basic plane.
        if (s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate()
            && QChar::isLetter(QChar::surrogateToUcs4(s[at], s[at + 1]))) {
            at += 2;
        } else if (s[at].isLetter()) {
            ++at;
        } else {
            break;
        }
    }
    if (at == word || at == s.size() || s[at] != u'.')
        return s;
    ++at;
    while (at < s.size() && isAsciiSpace(s[at]))
        ++at;
    return s.first(sign) + s.sliced(at);
}

int monthOfWord(QStringView token)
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

std::optional<QDate> fromFields(const DateFields &f)
{
    return buildDate(f.first, f.second, f.third);
}

std::optional<QDate> fromWords(QStringView text)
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
        const std::optional<QStringView> digits = numberToken(token);
        if (!digits)
            continue;
        const int n = digits->toInt();
        if (digits->size() == 4 && year < 0)
            year = n;
        else if (n >= 1 && n <= 31 && day == 0)
            day = n;
    }
    if (month == 0 || day == 0 || year < 0)
        return std::nullopt;
    return buildDate(year, month, day);
}
} // namespace

QString dateOrderText(DateOrder)
{
    return QStringLiteral("DateOrder.auto");
}

std::optional<QDate> buildDate(int year, int month, int day)
{
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> parseDate(const ValueParser &parser, QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A text holding a lone surrogate is no date of the numeric shapes: only its words
    // are read.
    const bool wellFormed = QStringView(trimmed).isValidUtf16();
    if (const auto f = wellFormed ? isoFields(trimmed) : std::nullopt)
        return fromFields(*f);
    if (const auto f = wellFormed ? dayMonthYearFields(trimmed) : std::nullopt) {
        const int first = f->first;
        const int second = f->second;
        int year = f->third;
        if (year < 100)
            year += 2000;
        // Month-first only when the second number cannot be a month.
        if (first <= 12 && second > 12)
            return buildDate(year, first, second);
        return buildDate(year, second, first);
    }
    return parseFreeTextDate(parser, trimmed);
}

std::optional<QDate> parseFreeTextDate(const ValueParser &, QStringView text)
{
    if (const auto f = text.isValidUtf16() ? yearSlashFields(text) : std::nullopt)
        return fromFields(*f);
    return fromWords(text);
}

double parsePlainNumber(QStringView text)
{
    if (text.isEmpty())
        return 0.0;
    if (!isPlainNumber(text))
        return std::numeric_limits<double>::quiet_NaN();
    // The shape admits ASCII only; read it without the process locale.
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

double parseNumber(QStringView text)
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
    if (s.isValidUtf16()) // a text holding a lone surrogate keeps its word
        s = withoutLeadingCurrencyWord(s);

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

    const double v = parsePlainNumber(kept);
    if (!std::isfinite(v))
        return nan;
    return negative ? -std::fabs(v) : v;
}
