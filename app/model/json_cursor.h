#pragma once

// A strict JSON reader that walks a document token by token without recursion, for
// documents that come from disk or from other devices, where anything may stand:
// - nesting deeper than maxJsonDepth is refused as malformed (no stack is at risk);
// - strings are decoded from UTF-8 exactly (a leading U+FEFF stays in the text) and
//   malformed UTF-8, unescaped control characters and lone surrogates are refused;
// - a number beyond the range of a double reads as the nearest finite value (1e400 as
//   1.7976931348623157e+308), one too small to hold as 0; an integer without fraction or
//   exponent that fits 64 bits reads as an integer;
// - nothing but white space may follow the document.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int maxJsonDepth = 256;

// For a decimal number text (as JSON writes one) that a double cannot hold: whether it is
// too large, rather than too small.
bool isOverflow(std::string_view text);

class JsonCursor {
public:
    enum class Event { StartObject, EndObject, StartArray, EndArray, Key, String, Integer, Double, Null, Bool, End, Error };

    JsonCursor(const char *begin, const char *end) : m_begin(begin), m_p(begin), m_end(end) {}

    // The next token; Error (for good) when the text is not JSON, End after the document.
    Event next();

    // After Key and String. A string of plain ASCII without escapes is made into text only
    // when asked for; rawString() gives its bytes, which is all a caller comparing names
    // needs.
    const QString &string() const
    {
        if (m_lazy) {
            m_string = QString::fromLatin1(m_raw.data(), qsizetype(m_raw.size()));
            m_lazy = false;
        }
        return m_string;
    }
    bool isPlainString() const { return m_plain; }
    std::string_view rawString() const { return m_raw; } // when isPlainString()
    qint64 integer() const { return m_integer; }       // after Integer
    double number() const { return m_double; }         // after Double
    bool boolean() const { return m_bool; }            // after Bool
    // Numbers read so far that a double cannot hold (read as the nearest finite value or 0).
    int numbersOutOfRange() const { return m_outOfRange; }
    // Containers open around the place of the last token.
    int depth() const { return int(m_stack.size()); }
    // Bytes read so far.
    qsizetype offset() const { return m_p - m_begin; }

    // After StartObject or StartArray: reads the rest of that container and returns all of
    // it in compact form (the tokens as written, without the white space between them).
    // Empty after an error.
    std::string captureContainer();

    // What was wrong, and where, after Error.
    QString errorText() const;

private:
    enum class Expect { Value, FirstValueOrEnd, Key, FirstKeyOrEnd, CommaOrEnd, Done };

    Event fail(const char *what);
    void skipSpace();
    Event value();
    Event afterValue(Event e);
    Event open(char c, Event e);
    bool readString();
    bool readEscape(QString &out);
    Event readNumber();
    Event readLiteral(std::string_view word, Event e, bool b);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const char *m_tokenStart = nullptr;
    Expect m_expect = Expect::Value;
    std::vector<char> m_stack; // '{' or '[' per open container
    mutable QString m_string;
    mutable bool m_lazy = false;
    bool m_plain = false;
    std::string_view m_raw;
    qint64 m_integer = 0;
    double m_double = 0;
    bool m_bool = false;
    int m_outOfRange = 0;
    const char *m_error = nullptr;
    qsizetype m_errorAt = 0;
};

// The UTF-8 bytes as text, exactly: unlike QString::fromUtf8 a leading byte-order mark
// is kept as U+FEFF. Malformed sequences become U+FFFD.
QString textFromUtf8(std::string_view utf8);
