#include "model/value.h"

#include <charconv>
#include <cmath>
#include <cstring>

qint64 Value::toInt() const
{
    if (isInt())
        return std::get<qint64>(m_v);
    if (isDouble()) {
        const double d = std::get<double>(m_v);
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2233720368547758e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2233720368547758e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    return 0;
}

double Value::toDouble() const
{
    if (isInt())
        return double(std::get<qint64>(m_v));
    if (isDouble())
        return std::get<double>(m_v);
    return 0;
}

bool Value::operator==(const Value &o) const
{
    if (isNumber() && o.isNumber()) {
        if (isInt() && o.isInt())
            return std::get<qint64>(m_v) == std::get<qint64>(o.m_v);
        return toDouble() == o.toDouble();
    }
    return m_v == o.m_v;
}

void appendDoubleTextForm(std::string &out, double d)
{
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    if (std::isinf(d)) {
        out += d > 0 ? "Infinity" : "-Infinity";
        return;
    }
    if (d == 0) {
        out += std::signbit(d) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits with their decimal exponent.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view sci(buf, size_t(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string_view mant = sci.substr(0, e);
    // The exponent ends where to_chars stopped: the buffer is not terminated there.
    int exp10 = 0;
    const char *expBegin = sci.data() + e + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, res.ptr, exp10);
    const bool negative = mant.front() == '-';
    if (negative)
        mant.remove_prefix(1);
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits += c;

    if (negative)
        out += '-';
    const double a = std::fabs(d);
    if (a >= 1e21 || a < 1e-6) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exp10 < 0 ? '-' : '+';
        out += std::to_string(std::abs(exp10));
        return;
    }
    const int n = int(digits.size());
    if (exp10 >= 0) {
        const int intLen = exp10 + 1;
        if (n <= intLen) {
            out += digits;
            out.append(size_t(intLen - n), '0');
            out += ".0";
        } else {
            out.append(digits, 0, size_t(intLen));
            out += '.';
            out.append(digits, size_t(intLen));
        }
    } else {
        out += "0.";
        out.append(size_t(-exp10 - 1), '0');
        out += digits;
    }
}

QString doubleTextForm(double d)
{
    std::string s;
    appendDoubleTextForm(s, d);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString Value::textForm() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int:
        return QString::number(std::get<qint64>(m_v));
    case Kind::Double:
        return doubleTextForm(std::get<double>(m_v));
    case Kind::Text:
        return std::get<QString>(m_v);
    case Kind::Date: {
        const QDate d = std::get<QDate>(m_v);
        return QStringLiteral("%1-%2-%3 00:00:00.000")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    case Kind::Json:
        return QString::fromUtf8(std::get<RawJson>(m_v).compact);
    }
    return {};
}
