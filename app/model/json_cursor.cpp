/*
 * Works as a pull parser over a UTF-8 byte range: each next() call returns one event, such as an
 * object or array bound, a member name or a scalar, and leaves the scalar in a member. A stack of
 * open brackets and an Expect state decide what may come next. The first error records its message
 * and byte offset, empties the stack and makes every later call return Error. Strings of plain
 * ASCII stay as a view into the input, while others are decoded into a QString. Integral numbers
 * that fit become 64-bit integers and all others become doubles.
 */
#include "model/json_cursor.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at p (lead byte of 0x80 or more), or 0.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end, char32_t &code)
{
    const unsigned char c = p[0];
    int n;
    char32_t min;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, so they are refused outright.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The minimum rejects overlong forms, for example E0 80 80 decodes to 0, which is below 0x800.
    // Code points above 0x10FFFF and surrogates are refused as well.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

void appendCode(QString &out, char32_t code)
{
    // Code points above the BMP become a surrogate pair, for example 0x1F600 becomes D83D DE00.
    if (code < 0x10000) {
        out.append(QChar(char16_t(code)));
    } else {
        out.append(QChar(char16_t(0xD800 + ((code - 0x10000) >> 10))));
        out.append(QChar(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF))));
    }
}
} // namespace

// The decimal exponent of the leading digit decides.
bool isOverflow(std::string_view text)
{
    // Decides, for a number that from_chars found out of range, whether it is too large (true) or
    // too small (false). For example, in "1e400" the leading digit has exponent 0, and 0 + 400 > 0
    // means overflow. In "0.001e-400" it has exponent -3, and -3 - 400 gives underflow.
    size_t i = text[0] == '-' ? 1 : 0;
    long long leading = 0; // exponent of the first non-zero digit, before the exponent part
    bool seenNonZero = false;
    long long intDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (text[i] != '0' && !seenNonZero)
            seenNonZero = true;
        if (seenNonZero)
            ++intDigits;
    }
    if (seenNonZero) {
        leading = intDigits - 1;
    } else if (i < text.size() && text[i] == '.') {
        long long zeros = 0;
        for (++i; i < text.size() && text[i] == '0'; ++i)
            ++zeros;
        // Leading zeros after the point push the first non-zero digit down, for example 0.0001 has
        // zeros = 3 and leading = -4.
        leading = -(zeros + 1);
    }
    while (i < text.size() && text[i] != 'e' && text[i] != 'E')
        ++i;
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-')
            negative = text[i++] == '-';
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000000000LL); // saturates
        if (negative)
            exponent = -exponent;
    }
    return leading + exponent > 0;
}

QString textFromUtf8(std::string_view utf8)
{
    // ConvertInitialBom keeps a leading byte-order mark as a character instead of dropping it, so
    // no part of the text goes missing.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

JsonCursor::Event JsonCursor::fail(const char *what)
{
    // Only the first error is kept, with its byte offset.
    if (!m_error) {
        m_error = what;
        m_errorAt = m_p - m_begin;
    }
    m_expect = Expect::Done;
    // Moving to the end and emptying the stack leaves nothing that a later call could go on
    // reading.
    m_p = m_end;
    m_stack.clear();
    return Event::Error;
}

QString JsonCursor::errorText() const
{
    return QStringLiteral("%1 at byte %2").arg(QString::fromLatin1(m_error ? m_error : "no error")).arg(m_errorAt);
}

void JsonCursor::skipSpace()
{
    // These four characters are the only white space JSON allows.
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

JsonCursor::Event JsonCursor::next()
{
    // Once an error has occurred it is returned again on every call.
    if (m_error)
        return Event::Error;
    skipSpace();
    // Marks where the token starts, and captureContainer copies from this point.
    m_tokenStart = m_p;
    switch (m_expect) {
    case Expect::Done:
        return m_p == m_end ? Event::End : fail("text after the end of the document");
    case Expect::CommaOrEnd: {
        if (m_p == m_end)
            return fail("unexpected end");
        // The innermost open bracket decides which closing character is valid here.
        const char close = m_stack.back() == '{' ? '}' : ']';
        if (*m_p == close) {
            ++m_p;
            m_stack.pop_back();
            return afterValue(close == '}' ? Event::EndObject : Event::EndArray);
        }
        if (*m_p != ',')
            return fail("expected a comma");
        ++m_p;
        skipSpace();
        m_tokenStart = m_p;
        // After a comma, an array needs a value and an object falls through to a member name. A
        // trailing comma therefore fails: "[1,]" gives "unexpected character" and {"a":1,} gives
        // "expected a member name".
        if (m_stack.back() == '[')
            return value();
        [[fallthrough]];
    }
    case Expect::Key:
    key:
        if (m_p == m_end || *m_p != '"')
            return fail("expected a member name");
        if (!readString())
            return Event::Error;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return fail("expected a colon");
        // The colon is consumed here, so the next call reads the member's value.
        ++m_p;
        m_expect = Expect::Value;
        return Event::Key;
    case Expect::FirstKeyOrEnd:
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            m_stack.pop_back();
            return afterValue(Event::EndObject);
        }
        // Anything other than '}' must be a first member name, parsed as in the case above.
        goto key;
    case Expect::FirstValueOrEnd:
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            m_stack.pop_back();
            return afterValue(Event::EndArray);
        }
        return value();
    case Expect::Value:
        return value();
    }
    return fail("unexpected state");
}

JsonCursor::Event JsonCursor::afterValue(Event e)
{
    // After a top-level value the state becomes Done, so only the end of the input may follow.
    m_expect = m_stack.empty() ? Expect::Done : Expect::CommaOrEnd;
    return e;
}

JsonCursor::Event JsonCursor::open(char c, Event e)
{
    // The depth limit is checked before the bracket is consumed.
    if (int(m_stack.size()) >= maxJsonDepth)
        return fail("nested too deep");
    ++m_p;
    m_stack.push_back(c);
    m_expect = c == '{' ? Expect::FirstKeyOrEnd : Expect::FirstValueOrEnd;
    return e;
}

JsonCursor::Event JsonCursor::value()
{
    if (m_p == m_end)
        return fail("unexpected end");
    switch (*m_p) {
    case '{': return open('{', Event::StartObject);
    case '[': return open('[', Event::StartArray);
    case '"':
        if (!readString())
            return Event::Error;
        return afterValue(Event::String);
    case 't': return readLiteral("true", Event::Bool, true);
    case 'f': return readLiteral("false", Event::Bool, false);
    case 'n': return readLiteral("null", Event::Null, false);
    default:
        if (*m_p == '-' || isDigit(*m_p))
            return readNumber();
        return fail("unexpected character");
    }
}

JsonCursor::Event JsonCursor::readLiteral(std::string_view word, Event e, bool b)
{
    // A word cut off by the end of the input, or one that differs, fails. A word followed by
    // letters, as in "nullx", fails on the next call.
    if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
        return fail("unexpected character");
    m_p += word.size();
    m_bool = b;
    return afterValue(e);
}

JsonCursor::Event JsonCursor::readNumber()
{
    const char *start = m_p;
    const char *p = m_p;
    if (*p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return fail("malformed number");
    // A leading zero takes no more digits, so in "01" the '1' is left over and the next call
    // rejects it.
    if (*p == '0')
        ++p;
    else
        while (p < m_end && isDigit(*p))
            ++p;
    bool integral = true;
    if (p < m_end && *p == '.') {
        integral = false;
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail("malformed number");
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail("malformed number");
        while (p < m_end && isDigit(*p))
            ++p;
    }
    m_p = p;
    if (integral) {
        std::int64_t i = 0;
        // Integral text that does not fit in 64 bits goes on to the double path, for example
        // 9223372036854775808.
        const auto r = std::from_chars(start, p, i);
        if (r.ec == std::errc() && r.ptr == p) {
            m_integer = i;
            return afterValue(Event::Integer);
        }
    }
    double d = 0;
    const auto r = std::from_chars(start, p, d);
    // When from_chars reports the value out of range, the number becomes ±the largest double or
    // ±0, chosen by isOverflow, and the count of such numbers goes up by one.
    if (r.ec == std::errc::result_out_of_range) {
        const bool negative = *start == '-';
        const std::string_view text(start, size_t(p - start));
        d = isOverflow(text) ? std::numeric_limits<double>::max() : 0.0;
        if (negative)
            d = -d;
        ++m_outOfRange;
    } else if (r.ec != std::errc() || r.ptr != p) {
        return fail("malformed number");
    }
    m_double = d;
    return afterValue(Event::Double);
}

bool JsonCursor::readString()
{
    ++m_p; // the opening quotation mark
    const char *start = m_p;
    // Plain ASCII without escapes is the common case: its bytes are its text.
    while (m_p < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            // A view into the input, which stays valid only as long as the input does.
            m_raw = std::string_view(start, size_t(m_p - start));
            m_plain = true;
            m_lazy = true;
            ++m_p;
            return true;
        }
        if (c < 0x20 || c >= 0x80 || c == '\\')
            break;
        ++m_p;
    }
    m_plain = false;
    m_lazy = false;
    QString &out = m_string;
    // The ASCII prefix already scanned is copied exactly, since Latin-1 and ASCII agree on these
    // bytes.
    out = QString::fromLatin1(start, m_p - start);
    while (m_p < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        // JSON allows no raw control characters inside a string.
        if (c < 0x20) {
            fail("control character in a string");
            return false;
        }
        if (c == '\\') {
            if (!readEscape(out))
                return false;
            continue;
        }
        if (c < 0x80) {
            // A run of plain ASCII is appended in one step.
            const char *run = m_p;
            while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20 && static_cast<unsigned char>(*m_p) < 0x80
                   && *m_p != '"' && *m_p != '\\')
                ++m_p;
            out.append(QLatin1StringView(run, m_p - run));
            continue;
        }
        char32_t code = 0;
        const int n = utf8SequenceLength(reinterpret_cast<const unsigned char *>(m_p),
                                         reinterpret_cast<const unsigned char *>(m_end), code);
        // Malformed UTF-8 ends the parse, unlike the writer, which puts U+FFFD in place of a lone
        // surrogate.
        if (n == 0) {
            fail("malformed UTF-8");
            return false;
        }
        appendCode(out, code);
        m_p += n;
    }
    fail("unterminated string");
    return false;
}

bool JsonCursor::readEscape(QString &out)
{
    ++m_p; // the reverse solidus
    if (m_p == m_end) {
        fail("unterminated string");
        return false;
    }
    const char c = *m_p++;
    switch (c) {
    case '"': out.append(QLatin1Char('"')); return true;
    case '\\': out.append(QLatin1Char('\\')); return true;
    // The escaped solidus is accepted on reading.
    case '/': out.append(QLatin1Char('/')); return true;
    case 'b': out.append(QLatin1Char('\b')); return true;
    case 'f': out.append(QLatin1Char('\f')); return true;
    case 'n': out.append(QLatin1Char('\n')); return true;
    case 'r': out.append(QLatin1Char('\r')); return true;
    case 't': out.append(QLatin1Char('\t')); return true;
    case 'u': break;
    default: fail("unknown escape"); return false;
    }
    const auto hex4 = [this](char32_t &unit) {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexDigit(m_p[i]);
            if (h < 0)
                return false;
            unit = (unit << 4) | char32_t(h);
        }
        m_p += 4;
        return true;
    };
    char32_t unit = 0;
    if (!hex4(unit)) {
        fail("malformed \\u escape");
        return false;
    }
    // A low surrogate that comes first cannot start a pair.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        fail("lone surrogate");
        return false;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        char32_t low = 0;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') {
            fail("lone surrogate");
            return false;
        }
        m_p += 2;
        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            fail("lone surrogate");
            return false;
        }
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    appendCode(out, unit);
    return true;
}

// Called right after a StartObject or StartArray event, while m_tokenStart still points at the
// bracket. It reads events until the depth falls below that level and then returns the container's
// text. On an error, or at the end of the input, it returns an empty string.
std::string JsonCursor::captureContainer()
{
    const char *start = m_tokenStart;
    const int level = depth();
    Event e;
    do {
        e = next();
        if (e == Event::Error || e == Event::End)
            return {};
    } while (depth() >= level);
    // The tokens are valid JSON: drop the white space outside strings.
    std::string out;
    out.reserve(size_t(m_p - start));
    bool inString = false;
    // White space outside strings is dropped, and an escape copies the character after it, so \"
    // does not end the string. For example, { "a b" : [1, 2] } becomes {"a b":[1,2]}.
    for (const char *p = start; p < m_p; ++p) {
        const char c = *p;
        if (inString) {
            out += c;
            if (c == '\\')
                out += *++p;
            else if (c == '"')
                inString = false;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
            inString = c == '"';
        }
    }
    return out;
}
