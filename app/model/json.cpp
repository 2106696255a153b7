/*
 * Writes values, records and parsed trees as compact JSON into a JsonBuffer, and reads JSON text
 * into an nlohmann ordered tree through a SAX handler that limits nesting and indexes the member
 * names of large objects. valueFromJson turns scalars into Values, and it turns objects and arrays
 * back into text through writeJsonTree, storing that text as raw JSON. writeJsonValue then appends
 * the raw JSON unchanged, so containers pass through as text. recordFromJson and writeRecordJson
 * form the pair for stored records, with "id" held apart as the record's id.
 */
#include "model/json.h"

#include "model/json_cursor.h"

#include <QHash>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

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
        // Held as char32_t so that a surrogate pair can be combined into one code point below.
        char32_t c = *p++;
        if (c < 0x80) {
            // Printable ASCII other than the quotation mark and the reverse solidus is copied as
            // it is.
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
        // A high surrogate followed by a low one is combined into one code point, for example D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate is not text
        }
        // Writes the UTF-8 form in two, three or four bytes, chosen by the code point's range.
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
    // Keeps only the bytes that were written, and the rest of the room stays unused.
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
            // The number text is built in a std::string first and then appended to the buffer.
            appendDoubleTextForm(form, d);
            out += form;
        } else {
            out += "null"; // JSON has no NaN or infinity
        }
        break;
    }
    case Value::Kind::Text: writeJsonString(out, v.textView()); break;
    // A date is written as a JSON string of its text form.
    case Value::Kind::Date: writeJsonString(out, v.textForm()); break;
    // The raw JSON text is appended as it is, without being parsed again.
    case Value::Kind::Json: out.append(v.jsonView().data(), size_t(v.jsonView().size())); break;
    }
}

void writeJsonCounters(JsonBuffer &out, const OrderedMap<qint64> &counters)
{
    out += '{';
    bool first = true;
    // Members are written in the map's own order.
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
    // A value stored under "id" is written in place of record.id and keeps its JSON type, for
    // example a number stays a number instead of becoming its text.
    if (const Value *id = record.values.find(u"id"))
        writeJsonValue(out, *id);
    else
        writeJsonString(out, record.id);
    for (const auto &[key, value] : record.values) {
        // Skipped here so that "id" appears only once, as the first member.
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
    // Copies the bytes out before the local buffer frees them.
    return std::string(out.view());
}

namespace {
// Builds the library's tree with a bound on nesting (its parser keeps no stack of its own,
// but printing or copying a tree recurses) and in time linear in the members of an object:
// the library's own builder looks each name up among the members before it, one by one.
// As there, a repeated name keeps its first place and takes the later value.
class OrderedDom {
public:
    using Object = OrderedJson::object_t;
    explicit OrderedDom(OrderedJson &root) : m_root(root) {}

    // Each scalar event places its value where the container being built expects it, and returning
    // true lets the parse go on.
    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(OrderedJson::number_integer_t v) { return add(v); }
    bool number_unsigned(OrderedJson::number_unsigned_t v) { return add(v); }
    bool number_float(OrderedJson::number_float_t v, const std::string &) { return add(v); }
    bool string(std::string &v) { return add(std::move(v)); }
    // Returning false from any callback stops sax_parse, which then reports failure.
    bool binary(OrderedJson::binary_t &) { return false; }
    // The size hint is ignored.
    bool start_object(std::size_t) { return open(OrderedJson::value_t::object); }
    bool start_array(std::size_t) { return open(OrderedJson::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string &name)
    {
        Level &level = m_levels.back();
        Object &object = level.value->get_ref<Object &>();
        // When the first name arrives in an object that already has 16 members, the positions of
        // those members are indexed once. From then on, every name in that object is looked up
        // through the set.
        if (!level.places && object.size() >= maxScanned) {
            level.places = std::make_unique<Places>(0, PlaceHash{&object}, PlaceEqual{&object});
            for (size_t i = 0; i < object.size(); ++i)
                level.places->insert(i);
        }
        if (!level.places) {
            // Below the threshold a linear scan is cheaper. A repeated name reuses the earlier
            // member, so a later value overwrites it in its first place.
            for (auto &member : object)
                if (member.first == name) {
                    m_member = &member.second;
                    return true;
                }
            object.emplace_back(std::move(name), nullptr);
            m_member = &object.back().second;
            return true;
        }
        // Placed first and taken back when the name was there before.
        object.emplace_back(std::move(name), nullptr);
        // The hash and the equality test read names through positions in the object, so the new
        // member has to be present before it is inserted into the set. When the set already holds
        // an equal name, at points to the earlier position.
        const auto [at, added] = level.places->insert(object.size() - 1);
        if (!added)
            object.pop_back();
        // This pointer stays valid because the object gains no other member before its value is
        // placed. Level pointers into a parent stay valid because a parent grows again only after
        // its child is closed.
        m_member = &members(object)[*at].second;
        return true;
    }
    // A syntax error makes sax_parse return false.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    static constexpr size_t maxScanned = 16;
    // The members by place (the map's own operator[] takes a name).
    static const Object::Container &members(const Object &object) { return object; }
    static Object::Container &members(Object &object) { return object; }
    // Members by place, hashed by name with the process's seed.
    struct PlaceHash {
        const Object *object;
        size_t operator()(size_t i) const
        {
            const std::string &name = members(*object)[i].first;
            // Hashes the name's bytes with Qt's process-wide seed.
            return qHash(QByteArrayView(name.data(), qsizetype(name.size())), QHashSeed::globalSeed());
        }
    };
    struct PlaceEqual {
        const Object *object;
        bool operator()(size_t a, size_t b) const { return members(*object)[a].first == members(*object)[b].first; }
    };
    using Places = std::unordered_set<size_t, PlaceHash, PlaceEqual>;
    struct Level {
        OrderedJson *value;
        std::unique_ptr<Places> places; // an object's, once it has more members than a scan pays for
    };

    // The first value becomes the root. Inside an array it is appended, and inside an object it
    // fills the member slot that key() made.
    OrderedJson *place(OrderedJson v)
    {
        if (m_levels.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        OrderedJson &parent = *m_levels.back().value;
        if (parent.is_array()) {
            auto &array = parent.get_ref<OrderedJson::array_t &>();
            array.push_back(std::move(v));
            return &array.back();
        }
        *m_member = std::move(v);
        return m_member;
    }
    bool add(OrderedJson v)
    {
        place(std::move(v));
        return true;
    }
    bool open(OrderedJson::value_t type)
    {
        // Refusing to open a container past maxJsonDepth stops the whole parse, so the tree's
        // depth stays bounded for the recursive printing and copying that come later.
        if (int(m_levels.size()) >= maxJsonDepth)
            return false;
        OrderedJson *value = place(OrderedJson(type));
        m_levels.push_back({value, nullptr});
        return true;
    }
    bool close()
    {
        // Popping the level makes the enclosing container the place for the next value again.
        m_levels.pop_back();
        return true;
    }

    OrderedJson &m_root;
    std::vector<Level> m_levels;
    OrderedJson *m_member = nullptr; // where the value of the name just read goes
};

QString textOf(const std::string &utf8)
{
    // Member names and strings from the library arrive as UTF-8 and are decoded to QString here.
    return textFromUtf8(std::string_view(utf8.data(), utf8.size()));
}
} // namespace

// Recurses once per level of nesting; a tree from parseJson is no deeper than maxJsonDepth.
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
            // The key is decoded to QString so that writeJsonString escapes and encodes it the
            // same way as any other string.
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
    // These types have no JSON text form, so they are written as null.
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
    OrderedDom dom(j);
    // Returns false on a syntax error or when the handler refuses, for example for too much
    // nesting, and the partly built tree is then thrown away.
    if (!OrderedJson::sax_parse(utf8.constBegin(), utf8.constEnd(), &dom))
        return std::nullopt;
    return j;
}

std::optional<OrderedJson> parseJson(const QString &text)
{
    // Encoded to UTF-8 first, so both overloads go through the same checks.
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
        // Values above the qint64 maximum become doubles and can lose precision, for example 2^64
        // - 1 is read as about 1.8446744073709552e19.
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return Value(qint64(u));
        return Value(double(u));
    }
    case OrderedJson::value_t::number_float: return Value(j.get<double>());
    case OrderedJson::value_t::string: {
        return Value(textOf(j.get_ref<const std::string &>()));
    }
    // Objects and arrays are written out as compact text; binary and discarded values also end up
    // here, as null.
    default: {
        JsonBuffer out;
        writeJsonTree(out, j);
        return Value(Value::RawJson{QByteArray(out.data(), qsizetype(out.size()))});
    }
    }
}

Values valuesFromJsonObject(const OrderedJson &object)
{
    // Anything other than an object gives an empty map.
    if (!object.is_object())
        return Values();
    ValuesBuilder values;
    for (auto it = object.begin(); it != object.end(); ++it)
        values.add(textOf(it.key()), valueFromJson(it.value()));
    return values.take();
}

QString jsonTextForm(const OrderedJson &j)
{
    // A JSON null reads as the text null.
    if (j.is_null())
        return QStringLiteral("null");
    return valueFromJson(j).textForm();
}

Record recordFromJson(const QString &collection, const OrderedJson &object)
{
    Record record;
    record.collection = collection;
    const auto idIt = object.find("id");
    // A missing id and a null id therefore give the same record id, "null".
    record.id = idIt == object.end() ? QStringLiteral("null") : jsonTextForm(*idIt);
    ValuesBuilder values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The id is kept only in record.id, and writeRecordJson writes it back first.
        if (it.key() == "id")
            continue;
        values.add(textOf(it.key()), valueFromJson(it.value()));
    }
    record.values = values.take();
    return record;
}
