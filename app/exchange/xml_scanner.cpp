/*
 * A strict pull reader over UTF-8 XML bytes. The constructor skips a byte order mark and checks
 * the declaration, and each next() looks at the byte at m_at and hands off to startTag, endTag,
 * characterData, markupDeclaration or skipProcessingInstruction. Names and undecoded text are
 * views into the input. Decoded attribute values live in m_scratch, which each start tag clears,
 * and decoded text lives in m_textBuffer, which the next text or CDATA reuses. Namespace prefixes
 * are tracked on a stack (m_prefixes) with per-prefix counts; each Open entry remembers the stack
 * size so closeElement can unwind it. fail() keeps the first error and ends the reading.
 */
#include "exchange/xml_scanner.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>

namespace {
// Deeper nesting than any workbook part has; it bounds the stack of open elements.
constexpr size_t maxDepth = 1024;

// The four white space bytes XML allows between markup.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// XML's allowed characters: tab, LF, CR and the Unicode ranges without surrogates, U+FFFE and
// U+FFFF. The decoder's -1 sentinel (0xFFFFFFFF) falls outside every range, so it is rejected here
// too.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Characters that may begin an XML name. Digits, '-' and '.' are missing on purpose; isNameChar
// adds them for later positions.
bool isNameStart(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF)
        || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
        || (c >= 0x203F && c <= 0x2040);
}

// The code point at `at` (advanced past it), or -1 for a malformed sequence.
char32_t decodeAt(QByteArrayView in, qsizetype &at)
{
    // Reads as unsigned so lead bytes of 0x80 and above compare correctly.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The low and high bounds apply only to the first continuation byte. They rule out overlong
    // forms, surrogates and values above U+10FFFF.
    int extra = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 would only give overlong two-byte forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        // After E0, a second byte below A0 would encode a value below U+0800, which is overlong.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        // F0 needs a second byte of at least 90 to pass U+FFFF, and F4 allows at most 8F so the
        // result stays at or below U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return char32_t(-1);
    }
    // The last continuation byte sits at at + extra, so that index must be inside the input. On
    // any failure `at` is left unchanged.
    if (at + extra >= in.size())
        return char32_t(-1);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(at + i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return char32_t(-1);
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    at += extra + 1;
    return c;
}

// Callers pass only values that isXmlChar accepted, so the four-byte branch never sees anything
// above U+10FFFF. Example: 0xE9 becomes C3 A9.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Whether every character of the text is one XML allows.
bool allXmlChars(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const char32_t c = decodeAt(text, at);
        if (c == char32_t(-1) || !isXmlChar(c))
            return false;
    }
    return true;
}

// Index of the first colon, or -1.
qsizetype colonIn(QByteArrayView name)
{
    const auto at = std::find(name.begin(), name.end(), ':');
    return at == name.end() ? -1 : at - name.begin();
}

// Tags have a few attributes: pairs are compared then, a sort beyond.
bool hasDuplicate(std::vector<QByteArrayView> &names)
{
    if (names.size() <= 8) {
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                if (names[i] == names[j])
                    return true;
        return false;
    }
    // Sorting reorders the caller's vector; startTag uses m_names only for this check.
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

bool startsWith(QByteArrayView in, qsizetype at, QByteArrayView what)
{
    // Checks the length first, so a match near the end never slices past the input.
    return in.size() - at >= what.size() && in.sliced(at, what.size()) == what;
}

// What stands between "<?xml" and "?>": version 1.0, then an optional encoding name and
// an optional standalone yes or no, each after white space.
bool isXmlDeclaration(QByteArrayView body)
{
    qsizetype at = 0;
    // Consumes white space and reports whether there was any, because the grammar needs S before
    // each pseudo-attribute.
    const auto space = [&] {
        const qsizetype from = at;
        while (at < body.size() && isSpace(body[at]))
            ++at;
        return at > from;
    };
    // S name S? = S? quoted value; on a mismatch nothing is taken.
    const auto pseudoAttribute = [&](QByteArrayView name, QByteArrayView &value) {
        const qsizetype from = at;
        const auto mismatch = [&] {
            // Rewinding lets an optional pseudo-attribute be tried and skipped. For "
            // version='1.0' standalone='yes'", the encoding attempt fails and rewinds, and
            // standalone then matches at the same place.
            at = from;
            return false;
        };
        if (!space() || !startsWith(body, at, name))
            return mismatch();
        at += name.size();
        space();
        if (at >= body.size() || body[at] != '=')
            return mismatch();
        ++at;
        space();
        if (at >= body.size() || (body[at] != '"' && body[at] != '\''))
            return mismatch();
        const char quote = body[at++];
        const qsizetype close = body.indexOf(quote, at);
        if (close < 0)
            return mismatch();
        value = body.sliced(at, close - at);
        at = close + 1;
        return true;
    };
    QByteArrayView value;
    // The order version, encoding, standalone is fixed; an encoding given after standalone leaves
    // text at the end and fails the last check.
    if (!pseudoAttribute("version", value) || value != "1.0")
        return false;
    if (pseudoAttribute("encoding", value)) {
        // The encoding name is only checked for form (a letter, then letters, digits, '.', '_' or
        // '-'); nothing here changes how the bytes are decoded.
        if (value.isEmpty() || !std::isalpha(static_cast<unsigned char>(value[0])))
            return false;
        for (const char c : value)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
                return false;
    }
    if (pseudoAttribute("standalone", value) && value != "yes" && value != "no")
        return false;
    space();
    // Only white space may follow the last pseudo-attribute.
    return at == body.size();
}
} // namespace

QString xmlText(QByteArrayView utf8)
{
    // ConvertInitialBom keeps a leading BOM as U+FEFF in the result instead of dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

XmlScanner::XmlScanner(QByteArrayView utf8) : m_in(utf8)
{
    // Skips a UTF-8 byte order mark so the declaration test below can look at the first real byte.
    if (m_in.startsWith("\xEF\xBB\xBF"))
        m_at = 3;
    // The declaration may only stand first; anywhere else it is refused as a
    // processing instruction.
    if (startsWith(m_in, m_at, "<?xml") && m_in.size() > m_at + 5 && isSpace(m_in[m_at + 5])) {
        // The body passed on starts at the white space after "<?xml", which pseudoAttribute needs
        // before "version". The white space test keeps a target such as "xml-stylesheet" from
        // being taken as the declaration.
        const qsizetype end = m_in.indexOf("?>", m_at);
        if (end < 0 || !isXmlDeclaration(m_in.sliced(m_at + 5, end - m_at - 5)))
            fail("bad XML declaration");
        else
            m_at = end + 2;
    }
}

QByteArrayView XmlScanner::attributeValue(qsizetype i) const
{
    // No bounds check: i must be below attributeCount().
    const Attribute &a = m_attributes[size_t(i)];
    // An offset is stored instead of a view because later appends to m_scratch may move its data.
    return a.start < 0 ? a.raw : QByteArrayView(m_scratch).sliced(a.start, a.length);
}

XmlScanner::Token XmlScanner::fail(const char *message)
{
    // Only the first failure is kept, and a finished end or declaration result is not overwritten.
    // Returning m_done lets callers write `return fail(...)`.
    if (!m_finished) {
        m_error = QString::fromLatin1(message);
        m_finished = true;
        m_done = Token::invalid;
    }
    return m_done;
}

inline bool XmlScanner::atSpace() const
{
    return m_at < m_in.size() && isSpace(m_in[m_at]);
}

inline void XmlScanner::skipSpace()
{
    while (atSpace())
        ++m_at;
}

void XmlScanner::closeElement()
{
    // Pops only the prefixes declared on the innermost element. Counts allow one prefix to be
    // declared at several depths: if outer and inner both declare "a", closing inner takes the
    // count from 2 to 1 and "a" stays in scope.
    while (m_prefixes.size() > m_open.back().namespaces) {
        const auto at = m_prefixesInScope.find(m_prefixes.back());
        if (--*at == 0)
            m_prefixesInScope.erase(at);
        m_prefixes.pop_back();
    }
    m_open.pop_back();
}

XmlScanner::Token XmlScanner::next()
{
    if (m_finished)
        return m_done;
    // A self-closing tag gives startElement and then this endElement. The names from the start tag
    // are still current.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        closeElement();
        return Token::endElement;
    }
    while (m_at < m_in.size()) {
        if (m_in[m_at] != '<') {
            // Text inside an element is reported; outside the root only white space may appear,
            // and it is skipped.
            if (!m_open.empty())
                return characterData();
            skipSpace();
            if (m_at < m_in.size() && m_in[m_at] != '<')
                return fail("text outside the root element");
            continue;
        }
        const char c = m_at + 1 < m_in.size() ? m_in[m_at + 1] : '\0';
        if (c == '/')
            return endTag();
        if (c == '!') {
            // Token::end here means a comment was skipped, not the end of the document.
            const Token t = markupDeclaration();
            if (t != Token::end)
                return t;
            continue;
        }
        if (c == '?') {
            if (!skipProcessingInstruction())
                return fail("bad processing instruction");
            continue;
        }
        return startTag();
    }
    // Input ran out with elements still open, or with no root element at all.
    if (!m_open.empty())
        return fail("premature end of document");
    if (!m_seenRoot)
        return fail("no root element");
    m_finished = true;
    m_done = Token::end;
    return m_done;
}

bool XmlScanner::readName(QByteArrayView &name)
{
    const qsizetype start = m_at;
    bool first = true;
    while (m_at < m_in.size()) {
        // ASCII bytes are tested directly; other bytes are decoded first.
        const unsigned char b = static_cast<unsigned char>(m_in[m_at]);
        if (b < 0x80) {
            if (!(first ? isNameStart(b) : isNameChar(b)))
                break;
            ++m_at;
        } else {
            // Decodes into a copy so that a character that cannot belong to the name leaves m_at
            // on it. Example: for "w:t=" the name is "w:t" and m_at stops at '='.
            qsizetype at = m_at;
            const char32_t c = decodeAt(m_in, at);
            if (c == char32_t(-1) || !(first ? isNameStart(c) : isNameChar(c)))
                break;
            m_at = at;
        }
        first = false;
    }
    name = m_in.sliced(start, m_at - start);
    // An empty name means the first character could not start a name.
    return !name.isEmpty();
}

bool XmlScanner::checkPrefix(QByteArrayView qualified, bool isAttribute)
{
    const qsizetype colon = colonIn(qualified);
    if (colon < 0)
        return true;
    // A qualified name has at most one colon, with text on both sides: ":a", "a:" and "a:b:c" are
    // refused.
    if (colon == 0 || colon == qualified.size() - 1 || qualified.sliced(colon + 1).contains(':'))
        return false;
    const QByteArrayView prefix = qualified.first(colon);
    // The prefix "xml" is always bound and needs no declaration.
    if (prefix == "xml")
        return true;
    if (prefix == "xmlns")
        return isAttribute;
    return m_prefixesInScope.contains(prefix);
}

XmlScanner::Token XmlScanner::startTag()
{
    // Only one root element is allowed.
    if (m_open.empty() && m_seenRoot)
        return fail("content after the root element");
    // Bounds m_open and the prefix stack that closeElement unwinds.
    if (m_open.size() >= maxDepth)
        return fail("elements nested too deeply");
    ++m_at;
    if (!readName(m_name))
        return fail("bad element name");
    // Remembers where this element's namespace declarations start, so closeElement can pop exactly
    // them.
    const size_t namespacesBefore = m_prefixes.size();
    m_attributes.clear();
    // Clears per-tag state, so attribute values from the previous start tag are gone from here on.
    m_scratch.resize(0);
    m_names.clear();
    bool selfClosing = false;
    for (;;) {
        // Records white space before skipping it, so attributes must be separated: `<a
        // x='1'y='2'>` fails.
        const bool spaced = atSpace();
        skipSpace();
        if (m_at >= m_in.size())
            return fail("premature end of document");
        if (m_in[m_at] == '>') {
            ++m_at;
            break;
        }
        if (m_in[m_at] == '/') {
            if (m_at + 1 >= m_in.size() || m_in[m_at + 1] != '>')
                return fail("bad start tag");
            m_at += 2;
            selfClosing = true;
            break;
        }
        Attribute attribute;
        if (!spaced || !readName(attribute.name))
            return fail("bad attribute");
        skipSpace();
        if (m_at >= m_in.size() || m_in[m_at] != '=')
            return fail("bad attribute");
        ++m_at;
        skipSpace();
        if (!readAttributeValue(attribute))
            return fail(m_error.isEmpty() ? "bad attribute value" : "bad reference");
        // The exact name "xmlns" declares the default namespace; it binds no prefix, so nothing is
        // pushed.
        if (attribute.name == "xmlns" || attribute.name.startsWith("xmlns:")) {
            // Namespace declarations are not attributes; a prefix must be bound to a name.
            if (attribute.name == "xmlns:")
                return fail("bad namespace prefix"); // a prefix with no name
            if (attribute.name.size() > 6) {
                // Checks the decoded value, so a value that decodes to nothing is refused as well.
                if (attribute.length == 0 && attribute.raw.isEmpty())
                    return fail("empty namespace name");
                const QByteArrayView prefix = attribute.name.sliced(6);
                if (prefix.contains(':') || prefix == "xmlns")
                    return fail("bad namespace prefix");
                // Pushed while the tag is still being read, so a prefix declared in this tag
                // applies to the element and to every one of its attributes, in any order.
                m_prefixes.push_back(prefix);
                ++m_prefixesInScope[prefix];
            }
        } else {
            m_attributes.push_back(attribute);
        }
        // Namespace declarations are counted too, so a prefix declared twice in one tag is caught
        // as a duplicate.
        m_names.push_back(attribute.name);
    }
    if (hasDuplicate(m_names))
        return fail("attribute given twice");
    // Prefixes are checked only after the whole tag has been read, because declarations may follow
    // their use in the same tag.
    if (!checkPrefix(m_name, false))
        return fail("undeclared namespace prefix");
    for (const Attribute &a : m_attributes)
        if (!checkPrefix(a.name, true))
            return fail("undeclared namespace prefix");
    const qsizetype colon = colonIn(m_name);
    m_localName = colon < 0 ? m_name : m_name.sliced(colon + 1);
    // Open keeps the qualified name for matching the end tag and the earlier stack size for
    // closeElement.
    m_open.push_back(Open{m_name, namespacesBefore});
    m_seenRoot = true;
    m_pendingEnd = selfClosing;
    return Token::startElement;
}

bool XmlScanner::readAttributeValue(Attribute &attribute)
{
    // Only a quoted value is allowed, with single or double quotes.
    if (m_at >= m_in.size() || (m_in[m_at] != '"' && m_in[m_at] != '\''))
        return false;
    const char quote = m_in[m_at++];
    const qsizetype start = m_at;
    qsizetype run = start;   // the stretch not yet copied when decoding
    bool decoding = false;
    // Decoding starts only at the first reference or white space byte. The part read so far is
    // copied into m_scratch, and the rest is copied in runs.
    const auto beginDecoding = [&] {
        if (!decoding) {
            decoding = true;
            attribute.start = m_scratch.size();
        }
        m_scratch.append(m_in.sliced(run, m_at - run));
    };
    while (m_at < m_in.size()) {
        const char c = m_in[m_at];
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == quote) {
            if (decoding) {
                m_scratch.append(m_in.sliced(run, m_at - run));
                // Example: for a&amp;b the scratch gets "a", then "&", then "b" here, so length is
                // 3.
                attribute.length = m_scratch.size() - attribute.start;
            } else {
                attribute.raw = m_in.sliced(start, m_at - start);
            }
            ++m_at;
            return true;
        }
        // '<' may not appear literally in an attribute value.
        if (c == '<')
            return false;
        if (c == '&') {
            beginDecoding();
            if (!appendReference(m_scratch))
                return false;
            run = m_at;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // Literal white space in a value reads as a space; CR LF is one line end.
            beginDecoding();
            m_scratch.append(' ');
            // CR LF becomes one space, and a lone CR, tab or LF becomes one space as well.
            m_at += c == '\r' && m_at + 1 < m_in.size() && m_in[m_at + 1] == '\n' ? 2 : 1;
            run = m_at;
        } else if (b < 0x20) {
            return false;
        } else if (b >= 0x80) {
            // Checks multi-byte characters and moves past them. A malformed sequence leaves m_at
            // in place, but the value is refused anyway.
            const char32_t u = decodeAt(m_in, m_at);
            if (u == char32_t(-1) || !isXmlChar(u))
                return false;
        } else {
            ++m_at;
        }
    }
    // The input ended before the closing quote.
    return false;
}

bool XmlScanner::appendReference(QByteArray &out)
{
    // At '&': a predefined entity or a character reference, ended by ';'.
    const qsizetype end = m_in.indexOf(';', m_at);
    if (end < 0) {
        m_error = QStringLiteral("bad reference");
        return false;
    }
    // The text between '&' and ';'. m_at then moves past ';' whether or not the reference is
    // valid.
    const QByteArrayView body = m_in.sliced(m_at + 1, end - m_at - 1);
    m_at = end + 1;
    if (body == "lt")
        out.append('<');
    else if (body == "gt")
        out.append('>');
    else if (body == "amp")
        out.append('&');
    else if (body == "apos")
        out.append('\'');
    else if (body == "quot")
        out.append('"');
    else if (body.startsWith('#')) {
        // Only a lowercase 'x' marks a hexadecimal reference.
        const bool hex = body.size() > 1 && body[1] == 'x';
        const QByteArrayView digits = body.sliced(hex ? 2 : 1);
        if (digits.isEmpty()) {
            m_error = QStringLiteral("bad reference");
            return false;
        }
        char32_t value = 0;
        for (const char d : digits) {
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0) {
                m_error = QStringLiteral("bad reference");
                return false;
            }
            value = value * (hex ? 16 : 10) + char32_t(digit);
            // Stops once the value exceeds U+10FFFF, so long digit strings cannot overflow
            // char32_t. isXmlChar then rejects the value.
            if (value > 0x10FFFF)
                break;
        }
        // References may not produce characters XML forbids, such as &#0; or a surrogate. Example:
        // &#x20AC; gives 0x20AC and appends E2 82 AC.
        if (!isXmlChar(value)) {
            m_error = QStringLiteral("bad reference");
            return false;
        }
        appendUtf8(out, value);
    } else {
        m_error = QStringLiteral("bad reference");
        return false;
    }
    return true;
}

XmlScanner::Token XmlScanner::characterData()
{
    const qsizetype start = m_at;
    qsizetype run = start;
    bool decoding = false;
    const auto beginDecoding = [&] {
        if (!decoding) {
            decoding = true;
            m_textBuffer.resize(0);
        }
        m_textBuffer.append(m_in.sliced(run, m_at - run));
    };
    const qsizetype size = m_in.size();
    const char *data = m_in.data();
    while (m_at < size) {
        const unsigned char b = static_cast<unsigned char>(data[m_at]);
        // Fast path: printable ASCII other than the three bytes that need a check is taken as it
        // is.
        if (b >= 0x20 && b < 0x80 && b != '<' && b != '&' && b != ']') {
            ++m_at;
            continue;
        }
        // Text ends at the next markup and leaves '<' for next() to handle.
        if (b == '<')
            break;
        if (b == '&') {
            beginDecoding();
            if (!appendReference(m_textBuffer))
                return fail("bad reference");
            run = m_at;
        } else if (b == ']') {
            // A lone ']' is allowed, but "]]>" may not appear in character data.
            if (startsWith(m_in, m_at, "]]>"))
                return fail("']]>' in character data");
            ++m_at;
        } else if (b == '\r') {
            // CR LF and a lone CR both read as LF.
            beginDecoding();
            m_textBuffer.append('\n');
            // Example: "a\r\nb" builds "a", then "\n", then "b" is added at the end, giving
            // "a\nb".
            m_at += m_at + 1 < size && data[m_at + 1] == '\n' ? 2 : 1;
            run = m_at;
        } else if (b == '\t' || b == '\n') {
            ++m_at;
        } else if (b < 0x20) {
            return fail("invalid character");
        } else {
            const char32_t c = decodeAt(m_in, m_at);
            if (c == char32_t(-1) || !isXmlChar(c))
                return fail("invalid character");
        }
    }
    // Without references or CR, the text is a plain view into the input and nothing is copied.
    if (decoding) {
        m_textBuffer.append(m_in.sliced(run, m_at - run));
        m_text = m_textBuffer;
    } else {
        m_text = m_in.sliced(start, m_at - start);
    }
    return Token::characters;
}

XmlScanner::Token XmlScanner::markupDeclaration()
{
    // At "<!": a comment (skipped, Token::end), CDATA, or a declaration.
    if (startsWith(m_in, m_at, "<!--")) {
        // The first "--" must close the comment, so a comment that contains "--" is refused.
        const qsizetype end = m_in.indexOf("--", m_at + 4);
        if (end < 0 || end + 2 >= m_in.size() || m_in[end + 2] != '>')
            return fail("bad comment");
        if (!allXmlChars(m_in.sliced(m_at + 4, end - m_at - 4)))
            return fail("invalid character");
        m_at = end + 3;
        return Token::end;
    }
    if (startsWith(m_in, m_at, "<![CDATA[")) {
        if (m_open.empty())
            return fail("CDATA outside the root element");
        const qsizetype start = m_at + 9;
        const qsizetype end = m_in.indexOf("]]>", start);
        if (end < 0)
            return fail("premature end of document");
        const QByteArrayView content = m_in.sliced(start, end - start);
        if (!allXmlChars(content))
            return fail("invalid character");
        m_at = end + 3;
        // CDATA has no references; only line ends may need rewriting.
        if (!content.contains('\r')) {
            m_text = content;
            return Token::characters;
        }
        m_textBuffer.resize(0);
        // CR before LF is dropped so the LF stands alone; a lone CR becomes LF.
        for (qsizetype i = 0; i < content.size(); ++i) {
            if (content[i] != '\r')
                m_textBuffer.append(content[i]);
            else if (i + 1 >= content.size() || content[i + 1] != '\n')
                m_textBuffer.append('\n');
        }
        m_text = m_textBuffer;
        return Token::characters;
    }
    // A document type declaration stops the reading with its own token and is never parsed, so no
    // entity can be declared.
    if (startsWith(m_in, m_at, "<!DOCTYPE")) {
        m_finished = true;
        m_done = Token::declaration;
        return m_done;
    }
    return fail("bad markup declaration");
}

bool XmlScanner::skipProcessingInstruction()
{
    m_at += 2;
    QByteArrayView target;
    // Under namespaces a target has no colon.
    if (!readName(target) || target.compare("xml", Qt::CaseInsensitive) == 0 || colonIn(target) >= 0)
        return false;
    const qsizetype end = m_in.indexOf("?>", m_at);
    // After the target comes either "?>" right away or white space and then valid characters.
    if (end < 0 || (end > m_at && !isSpace(m_in[m_at])) || !allXmlChars(m_in.sliced(m_at, end - m_at)))
        return false;
    m_at = end + 2;
    return true;
}

XmlScanner::Token XmlScanner::endTag()
{
    m_at += 2;
    QByteArrayView name;
    // Only white space may come between the name and '>'.
    if (!readName(name))
        return fail("bad end tag");
    skipSpace();
    if (m_at >= m_in.size() || m_in[m_at] != '>')
        return fail("bad end tag");
    ++m_at;
    // The end tag must repeat the innermost open element's qualified name exactly, prefix
    // included.
    if (m_open.empty() || m_open.back().name != name)
        return fail("mismatched end tag");
    // Names are set before closeElement pops the element, so the caller sees which element ended.
    m_name = name;
    const qsizetype colon = colonIn(name);
    m_localName = colon < 0 ? name : name.sliced(colon + 1);
    closeElement();
    return Token::endElement;
}
