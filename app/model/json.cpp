#include "model/json.h"

#include "model/json_cursor.h"

#include <cmath>

void writeJsonString(JsonBuffer &out, QStringView s)
{
    // Encodes UTF-16 straight into the output: this runs for every string of every
    // stored document, so no temporary UTF-8 copy is made and the bytes are written
    // through a pointer into room made once (at most 6 bytes per UTF-16 unit, not filled).
    static const char hex[] = "0123456789abcdef";
    char *w = out.room(2 + 6 * size_t(s.size()));
    *w++ = '"';
    const char16_t *p = s.utf16();
    const char16_t *const end = p + s.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            switch (c) {
            case '"': *w++ = '"'; break;
            case '\\': *w++ = '\\'; break;
            case '\b': *w++ = 'b'; break;
            case '\f': *w++ = 'f'; break;
            case '\n': *w++ = 'n'; break;
            case '\r': *w++ = 'r'; break;
            case '\t': *w++ = 't'; break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 15];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate is not text
        }
        if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *w++ = char(0xE0 | (c >> 12));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        } else {
            *w++ = char(0xF0 | (c >> 18));
            *w++ = char(0x80 | ((c >> 12) & 0x3F));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        }
    }
    *w++ = '"';
    out.commit(w);
}

void writeJsonValue(JsonBuffer &out, const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Kind::Int: out += std::to_string(v.toInt()); break;
    case Value::Kind::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d)) {
            std::string form; // short enough to stay inside the string
            appendDoubleTextForm(form, d);
            out += form;
        } else {
            out += "null"; // JSON has no NaN or infinity
        }
        break;
    }
    case Value::Kind::Text: writeJsonString(out, v.textView()); break;
    case Value::Kind::Date: writeJsonString(out, v.textForm()); break;
    case Value::Kind::Json: out.append(v.jsonView().data(), size_t(v.jsonView().size())); break;
    }
}

void writeJsonCounters(JsonBuffer &out, const OrderedMap<qint64> &counters)
{
    out += '{';
    bool first = true;
    for (const auto &[name, value] : counters) {
        if (!first)
            out += ',';
        first = false;
        writeJsonString(out, name);
        out += ':';
        out += std::to_string(value);
    }
    out += '}';
}

void writeJsonObject(JsonBuffer &out, const Values &values)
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

void writeRecordJson(JsonBuffer &out, const Record &record)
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
    JsonBuffer out;
    writeRecordJson(out, record);
    return std::string(out.view());
}

namespace {
// The library's tree builder with a bound on nesting: its parser keeps no stack of its
// own, but printing or copying a tree recurses.
class DepthLimitedDom : public nlohmann::detail::json_sax_dom_parser<OrderedJson> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<OrderedJson>;
    explicit DepthLimitedDom(OrderedJson &root) : Base(root, false) {}

    bool start_object(std::size_t n) { return ++m_depth <= maxJsonDepth && Base::start_object(n); }
    bool start_array(std::size_t n) { return ++m_depth <= maxJsonDepth && Base::start_array(n); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    int m_depth = 0;
};

QString textOf(const std::string &utf8)
{
    return textFromUtf8(std::string_view(utf8.data(), utf8.size()));
}
} // namespace

void writeJsonTree(JsonBuffer &out, const OrderedJson &j)
{
    switch (j.type()) {
    case OrderedJson::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeJsonString(out, textOf(it.key()));
            out += ':';
            writeJsonTree(out, it.value());
        }
        out += '}';
        break;
    }
    case OrderedJson::value_t::array: {
        out += '[';
        bool first = true;
        for (const OrderedJson &e : j) {
            if (!first)
                out += ',';
            first = false;
            writeJsonTree(out, e);
        }
        out += ']';
        break;
    }
    case OrderedJson::value_t::binary:
    case OrderedJson::value_t::discarded: out += "null"; break;
    default: writeJsonValue(out, valueFromJson(j)); break; // a scalar as a value writes it
    }
}

std::optional<OrderedJson> parseJson(const QByteArray &utf8)
{
    // The parser would skip a byte-order mark, and it takes a NUL byte for the end of the
    // text; JSON holds neither, so such a text is not JSON.
    if (utf8.startsWith("\xEF\xBB\xBF") || utf8.contains('\0'))
        return std::nullopt;
    OrderedJson j;
    DepthLimitedDom dom(j);
    if (!OrderedJson::sax_parse(utf8.constBegin(), utf8.constEnd(), &dom))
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
        return Value(textOf(j.get_ref<const std::string &>()));
    }
    default: {
        JsonBuffer out;
        writeJsonTree(out, j);
        return Value(Value::RawJson{QByteArray(out.data(), qsizetype(out.size()))});
    }
    }
}

Values valuesFromJsonObject(const OrderedJson &object)
{
    Values values;
    if (!object.is_object())
        return values;
    for (auto it = object.begin(); it != object.end(); ++it)
        values.set(textOf(it.key()), valueFromJson(it.value()));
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
        record.values.set(textOf(it.key()), valueFromJson(it.value()));
    }
    return record;
}
