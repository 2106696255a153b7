/*
 * Holds Value's out-of-line behaviour. Texts and raw JSON keep one reference on a QString or
 * QByteArray data block plus a size, and texts also a 24-bit character offset into it, so many
 * texts can share one block. release drops that reference and frees the block on the last one;
 * text and json rebuild strings on the same block. The rest converts numbers, compares values and
 * writes each kind's canonical text form.
 */
#include "model/value.h"

#include "model/qt_array_layout.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {
using TextData = QTypedArrayData<char16_t>;
using BytesData = QTypedArrayData<char>;

template<class Data>
auto *charactersOf(QArrayData *d)
{
    // dataStart gives the first element after the array header, aligned for the element type.
    return Data::dataStart(d, alignof(typename Data::AlignmentDummy));
}

// The character data of a string whose characters start where its allocation's do (any
// freshly made string): a reference on it, or nothing for an empty one.
template<class String, class Data>
QArrayData *takeReference(const String &s)
{
    if (s.isEmpty())
        return nullptr;
    // Only the reference count changes, which sharing a string always may.
    auto &dp = const_cast<String &>(s).data_ptr();
    // A bare block reference is enough only when the characters start at the block's data start,
    // because this path records no offset and readers begin there.
    if (dp.d_ptr() && dp.data() == charactersOf<Data>(dp.d_ptr())) {
        dp.d_ptr()->ref();
        return dp.d_ptr();
    }
    // A literal, or a string with room in front: a fresh copy starts at its allocation.
    String copy(s.constData(), s.size());
    auto &cp = copy.data_ptr();
    Q_ASSERT(cp.d_ptr() && cp.data() == charactersOf<Data>(cp.d_ptr()));
    // This extra reference outlives `copy`: when copy is destroyed the block survives on the
    // value's reference alone.
    cp.d_ptr()->ref();
    return cp.d_ptr();
}
} // namespace

Value::Value(const QString &s) : m_kind(Kind::Text)
{
    if (quint64(s.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("text too long");
    m_size = quint32(s.size());
    if (s.isEmpty()) {
        m_u.data = nullptr;
        return;
    }
    // A text inside a larger block (a loaded document's) shares it from where it starts.
    auto &dp = const_cast<QString &>(s).data_ptr();
    if (dp.d_ptr()) {
        // Offset in characters from the block's data start: a text 10 characters into a TextArena
        // block gives 10, a plain string 0.
        const qptrdiff offset = dp.data() - charactersOf<TextData>(dp.d_ptr());
        // Offsets outside 0..maxTextOffset cannot be held in the 24 offset bits and fall through
        // to takeReference.
        if (offset >= 0 && offset <= qptrdiff(maxTextOffset)) {
            dp.d_ptr()->ref();
            m_u.data = dp.d_ptr();
            setOffset(quint32(offset));
            return;
        }
    }
    m_u.data = takeReference<QString, TextData>(s);
}

Value::Value(const RawJson &j) : m_kind(Kind::Json)
{
    if (quint64(j.compact.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("JSON too long");
    // JSON values store no offset, so takeReference copies bytes not at their block's start; an
    // empty array holds no block.
    m_u.data = takeReference<QByteArray, BytesData>(j.compact);
    m_size = quint32(j.compact.size());
}

void Value::release() noexcept
{
    // The kind picks the deallocator because texts and JSON live in arrays of different element
    // types.
    if (m_kind == Kind::Text && m_u.data && !m_u.data->deref())
        TextData::deallocate(m_u.data);
    else if (m_kind == Kind::Json && m_u.data && !m_u.data->deref())
        BytesData::deallocate(m_u.data);
    m_kind = Kind::Null;
}

QStringView Value::textView() const
{
    if (!isText() || !m_u.data)
        return {};
    return QStringView(charactersOf<TextData>(m_u.data) + offset(), qsizetype(m_size));
}

QString Value::text() const
{
    if (!isText() || !m_u.data)
        return {};
    // A string sharing a block from inside it would, once changed, be given a block as
    // large as all that stands before it (Qt keeps the room in front of a string): a text
    // of a loaded document's block is handed out as a copy.
    if (offset() != 0)
        return textView().toString();
    // The returned QString adopts this extra reference, so the value and the string each own one.
    m_u.data->ref();
    return QString(QString::DataPointer(static_cast<TextData *>(m_u.data), charactersOf<TextData>(m_u.data),
                                        qsizetype(m_size)));
}

QByteArrayView Value::jsonView() const
{
    if (!isJson() || !m_u.data)
        return {};
    return QByteArrayView(charactersOf<BytesData>(m_u.data), qsizetype(m_size));
}

std::optional<Value::RawJson> Value::json() const
{
    if (!isJson())
        return std::nullopt;
    if (!m_u.data)
        return RawJson{};
    m_u.data->ref();
    return RawJson{QByteArray(QByteArray::DataPointer(static_cast<BytesData *>(m_u.data),
                                                      charactersOf<BytesData>(m_u.data), qsizetype(m_size)))};
}

qint64 Value::toInt() const
{
    if (isInt())
        return m_u.i;
    if (isDouble()) {
        const double d = m_u.d;
        // NaN and infinities give 0; finite values at or past plus or minus 2^63 saturate, others
        // truncate toward zero, so -2.7 gives -2.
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
        return double(m_u.i);
    if (isDouble())
        return m_u.d;
    return 0;
}

bool Value::operator==(const Value &o) const
{
    // Numbers compare across kinds, so Int 3 equals Double 3.0; two ints compare exactly, since
    // doubles could merge distinct large integers.
    if (isNumber() && o.isNumber()) {
        if (isInt() && o.isInt())
            return m_u.i == o.m_u.i;
        return toDouble() == o.toDouble();
    }
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::Date: return m_u.i == o.m_u.i;
    // Texts compare by characters, not by block or offset, so a shared and a copied text can be
    // equal.
    case Kind::Text: return textView() == o.textView();
    case Kind::Json: return jsonView() == o.jsonView();
    default: return false;
    }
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
    // Scientific form without a precision gives the shortest digits that read back as d: 1500.0
    // gives "1.5e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const std::string_view sci(buf, size_t(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string_view mant = sci.substr(0, e);
    // The exponent is read within the digits written: the buffer has no terminator.
    int exp10 = 0;
    const char *expBegin = sci.data() + e + 1;
    // from_chars rejects a leading '+', so it is skipped before parsing.
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, sci.data() + sci.size(), exp10);
    const bool negative = mant.front() == '-';
    if (negative)
        mant.remove_prefix(1);
    // Only significant digits are kept: "1.5e+03" gives "15" with exp10 3.
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits += c;

    if (negative)
        out += '-';
    const double a = std::fabs(d);
    // Exponent form at the extremes: 1e-7 gives digits "1" and exp10 -7, written "1e-7".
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
        // The integer part has exp10+1 digits: 1500.0 has "15" and intLen 4, padded to "1500.0";
        // 12.5 has "125" and intLen 2, giving "12.5".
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
        // Below 1: 0.005 has digits "5" and exp10 -3, so "0.", two zeros, then "5".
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
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int:
        return QString::number(m_u.i);
    case Kind::Double:
        return doubleTextForm(m_u.d);
    case Kind::Text:
        return text();
    // Dates print as a zero-padded year, month and day followed by a fixed midnight time.
    case Kind::Date: {
        const QDate d = date();
        return QStringLiteral("%1-%2-%3 00:00:00.000")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    }
    case Kind::Json:
        return QString::fromUtf8(jsonView());
    }
    return {};
}
