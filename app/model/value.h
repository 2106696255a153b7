#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// One stored or computed value: nothing, a boolean, a 64-bit integer, a floating-point
// number, a text, a calendar date (computed values only, never stored) or a piece of
// JSON that is not a scalar (kept verbatim from a loaded document so it is written back
// unchanged).
class Value {
public:
    enum class Kind { Null, Bool, Int, Double, Text, Date, Json };

    struct RawJson {
        QByteArray compact; // compact UTF-8 JSON text of an object or array
        bool operator==(const RawJson &) const = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(qint64(i)) {}
    Value(qint64 i) : m_v(i) {}
    Value(double d) : m_v(d) {}
    Value(const QString &s) : m_v(s) {}
    Value(QString &&s) : m_v(std::move(s)) {}
    Value(QDate d) : m_v(d) {}
    Value(RawJson j) : m_v(std::move(j)) {}
    // A pointer would silently become a bool.
    Value(const char *) = delete;
    Value(const void *) = delete;

    static Value fromOptionalDate(const std::optional<QDate> &d) { return d ? Value(*d) : Value(); }

    Kind kind() const { return Kind(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isJson() const { return kind() == Kind::Json; }

    bool toBool() const { return isBool() && std::get<bool>(m_v); }
    qint64 toInt() const;       // integers as they are, doubles cut toward zero, else 0
    double toDouble() const;    // numbers as double, else 0
    QString text() const { return isText() ? std::get<QString>(m_v) : QString(); }
    const QString *textPtr() const { return std::get_if<QString>(&m_v); }
    QDate date() const { return isDate() ? std::get<QDate>(m_v) : QDate(); }
    const RawJson *json() const { return std::get_if<RawJson>(&m_v); }

    // The one text form of a value (see textForm in value.cpp).
    QString textForm() const;

    // Equality of values: a text equals only an equal text, a number an equal number
    // (an integer and a floating-point number of the same value are equal).
    bool operator==(const Value &o) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, QDate, RawJson> m_v;
};

// Shortest decimal that reads back as the same double, always with a fraction
// (1500.0, 12.5), in exponent form from 1e21 up and below 1e-6 (1e+21, 1e-7).
QString doubleTextForm(double d);
// The same as UTF-8 bytes appended to out (the JSON writer's hot path).
void appendDoubleTextForm(std::string &out, double d);
