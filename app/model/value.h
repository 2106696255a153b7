#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// One stored or computed value: nothing, a boolean, a 64-bit integer, a floating-point
// number, a text, a calendar date (computed values only, never stored) or a piece of
// JSON that is not a scalar (kept verbatim from a loaded document so it is written back
// unchanged).
class Value {
public:
    enum class Kind : quint8 { Null, Bool, Int, Double, Text, Date, Json };

    struct RawJson {
        QByteArray compact; // compact UTF-8 JSON text of an object or array
        bool operator==(const RawJson &) const = default;
    };

    Value() noexcept { m_u.i = 0; }
    Value(std::nullptr_t) noexcept : Value() {}
    Value(bool b) noexcept : m_kind(Kind::Bool) { m_u.i = b ? 1 : 0; }
    Value(int i) noexcept : Value(qint64(i)) {}
    Value(qint64 i) noexcept : m_kind(Kind::Int) { m_u.i = i; }
    Value(double d) noexcept : m_kind(Kind::Double) { m_u.d = d; }
    Value(const QString &s);
    Value(QDate d) noexcept : m_kind(Kind::Date) { m_u.i = d.toJulianDay(); }
    Value(const RawJson &j);
    // A pointer would silently become a bool.
    Value(const char *) = delete;
    Value(const void *) = delete;

    Value(const Value &o) noexcept
        : m_u(o.m_u), m_size(o.m_size), m_kind(o.m_kind), m_offsetHigh(o.m_offsetHigh), m_offsetLow(o.m_offsetLow)
    {
        ref();
    }
    Value(Value &&o) noexcept
        : m_u(o.m_u), m_size(o.m_size), m_kind(o.m_kind), m_offsetHigh(o.m_offsetHigh), m_offsetLow(o.m_offsetLow)
    {
        o.m_kind = Kind::Null;
    }
    Value &operator=(const Value &o) noexcept
    {
        Value copy(o);
        swap(copy);
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        Value moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Value()
    {
        // Inline for the scalars: a load destroys millions of moved-from and scalar values.
        if (m_kind == Kind::Text || m_kind == Kind::Json)
            release();
    }
    void swap(Value &o) noexcept
    {
        std::swap(m_u, o.m_u);
        std::swap(m_size, o.m_size);
        std::swap(m_kind, o.m_kind);
        std::swap(m_offsetHigh, o.m_offsetHigh);
        std::swap(m_offsetLow, o.m_offsetLow);
    }

    static Value fromOptionalDate(const std::optional<QDate> &d) { return d ? Value(*d) : Value(); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isJson() const { return kind() == Kind::Json; }

    bool toBool() const { return isBool() && m_u.i != 0; }
    qint64 toInt() const;       // integers as they are, doubles cut toward zero, else 0
    double toDouble() const;    // numbers as double, else 0
    QString text() const;       // the text (sharing its characters where it can), or "" for another kind
    QStringView textView() const;
    QDate date() const { return isDate() ? QDate::fromJulianDay(m_u.i) : QDate(); }
    // The raw JSON of an object or array, or nothing.
    std::optional<RawJson> json() const;
    QByteArrayView jsonView() const;

    // The one text form of a value (see textForm in value.cpp).
    QString textForm() const;

    // Equality of values: a text equals only an equal text, a number an equal number
    // (an integer and a floating-point number of the same value are equal).
    bool operator==(const Value &o) const;

    // The most characters a text may start after the start of the block it shares (the
    // characters of a whole loaded document; see TextArena).
    static constexpr quint32 maxTextOffset = 0xFFFFFF;

private:
    friend class TextArena;

    // Sixteen bytes: a store holds over a million values. A text or raw JSON value holds a
    // reference on the character data of the QString or QByteArray it was made from; a
    // text may start inside that block (offset in characters), so the texts of a loaded
    // document can share one block.
    void ref() noexcept
    {
        if ((m_kind == Kind::Text || m_kind == Kind::Json) && m_u.data)
            m_u.data->ref();
    }
    void release() noexcept;
    quint32 offset() const { return quint32(m_offsetHigh) << 16 | m_offsetLow; }
    void setOffset(quint32 offset)
    {
        m_offsetHigh = quint8(offset >> 16);
        m_offsetLow = quint16(offset);
    }

    union {
        qint64 i;
        double d;
        QArrayData *data;
    } m_u;
    quint32 m_size = 0;
    Kind m_kind = Kind::Null;
    quint8 m_offsetHigh = 0;
    quint16 m_offsetLow = 0;
};

static_assert(sizeof(Value) == 16);

// Shortest decimal that reads back as the same double, always with a fraction
// (1500.0, 12.5), in exponent form from 1e21 up and below 1e-6 (1e+21, 1e-7).
QString doubleTextForm(double d);
// The same as UTF-8 bytes appended to out (the JSON writer's hot path).
void appendDoubleTextForm(std::string &out, double d);
