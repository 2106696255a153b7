#include "model/json.h"

#include <cmath>

void writeJsonString(std::string &out, QStringView s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void writeJsonValue(std::string &out, const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Kind::Int: out += std::to_string(v.toInt()); break;
    case Value::Kind::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d))
            appendDoubleTextForm(out, d);
        else
            out += "null"; // JSON has no NaN or infinity
        break;
    }
    case Value::Kind::Text: writeJsonString(out, *v.textPtr()); break;
    case Value::Kind::Date: writeJsonString(out, v.textForm()); break;
    case Value::Kind::Json: out.append(v.json()->compact.constData(), size_t(v.json()->compact.size())); break;
    }
}

void writeJsonObject(std::string &out, const Values &values)
{
    out += '{';
    bool first = true;
    for (const auto &[key, value] : values) {
        if (!first)
            out += ',';
        first = false;
        writeJsonString(out, key);
        out += ':';
        writeJsonValue(out, value);
    }
    out += '}';
}

void writeRecordJson(std::string &out, const Record &record)
{
    out += "{\"id\":";
    if (const Value *id = record.values.find(u"id"))
        writeJsonValue(out, *id);
    else
        writeJsonString(out, record.id);
    for (const auto &[key, value] : record.values) {
        if (key == u"id")
            continue;
        out += ',';
        writeJsonString(out, key);
        out += ':';
        writeJsonValue(out, value);
    }
    out += '}';
}

std::string recordJson(const Record &record)
{
    std::string s;
    writeRecordJson(s, record);
    return s;
}

std::optional<OrderedJson> parseJson(const QByteArray &utf8)
{
    // The parser would skip a byte-order mark; a stored document with one is not JSON.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    OrderedJson j = OrderedJson::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

std::optional<OrderedJson> parseJson(const QString &text)
{
    return parseJson(text.toUtf8());
}

Value valueFromJson(const OrderedJson &j)
{
    switch (j.type()) {
    case OrderedJson::value_t::null: return Value();
    case OrderedJson::value_t::boolean: return Value(j.get<bool>());
    case OrderedJson::value_t::number_integer: return Value(qint64(j.get<std::int64_t>()));
    case OrderedJson::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return Value(qint64(u));
        return Value(double(u));
    }
    case OrderedJson::value_t::number_float: return Value(j.get<double>());
    case OrderedJson::value_t::string: {
        const auto &s = j.get_ref<const std::string &>();
        return Value(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    default: {
        const std::string dumped = j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
        return Value(Value::RawJson{QByteArray(dumped.data(), qsizetype(dumped.size()))});
    }
    }
}

Values valuesFromJsonObject(const OrderedJson &object)
{
    Values values;
    if (!object.is_object())
        return values;
    for (auto it = object.begin(); it != object.end(); ++it)
        values.set(QString::fromStdString(it.key()), valueFromJson(it.value()));
    return values;
}

QString jsonTextForm(const OrderedJson &j)
{
    if (j.is_null())
        return QStringLiteral("null");
    return valueFromJson(j).textForm();
}

Record recordFromJson(const QString &collection, const OrderedJson &object)
{
    Record record;
    record.collection = collection;
    const auto idIt = object.find("id");
    record.id = idIt == object.end() ? QStringLiteral("null") : jsonTextForm(*idIt);
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "id")
            continue;
        record.values.set(QString::fromStdString(it.key()), valueFromJson(it.value()));
    }
    return record;
}
