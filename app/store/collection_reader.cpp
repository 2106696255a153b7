#include "store/collection_reader.h"

#include "model/json.h"

#include <limits>
#include <memory>
#include <string>

namespace {
using Dom = nlohmann::detail::json_sax_dom_parser<OrderedJson>;

class RecordsHandler {
public:
    explicit RecordsHandler(const QString &collection) : m_collection(collection) {}

    QList<Record> records;

    bool null() { return nested() ? m_dom->null() : scalar(Value()); }
    bool boolean(bool b) { return nested() ? m_dom->boolean(b) : scalar(Value(b)); }
    bool number_integer(std::int64_t i) { return nested() ? m_dom->number_integer(i) : scalar(Value(qint64(i))); }
    bool number_unsigned(std::uint64_t u)
    {
        if (nested())
            return m_dom->number_unsigned(u);
        return scalar(u <= std::uint64_t(std::numeric_limits<qint64>::max()) ? Value(qint64(u)) : Value(double(u)));
    }
    bool number_float(double d, const std::string &s) { return nested() ? m_dom->number_float(d, s) : scalar(Value(d)); }
    bool string(std::string &s)
    {
        if (nested())
            return m_dom->string(s);
        return scalar(Value(QString::fromUtf8(s.data(), qsizetype(s.size()))));
    }
    bool binary(OrderedJson::binary_t &) { return false; }

    bool start_object(std::size_t n)
    {
        if (nested() || m_depth >= 2) {
            ++nestedOrEnter().depth;
            return m_dom->start_object(n);
        }
        if (m_depth == 0)
            return false; // a document that is not an array
        m_depth = 2;
        m_record = Record(m_collection, QString());
        m_id.reset();
        return true;
    }
    bool end_object()
    {
        if (nested())
            return leaveNested(m_dom->end_object());
        m_depth = 1;
        m_record.id = (!m_id || m_id->isNull()) ? QStringLiteral("null") : m_id->textForm();
        records.append(std::move(m_record));
        return true;
    }
    bool start_array(std::size_t n)
    {
        if (nested() || m_depth >= 1) {
            ++nestedOrEnter().depth;
            return m_dom->start_array(n);
        }
        m_depth = 1;
        return true;
    }
    bool end_array()
    {
        if (nested())
            return leaveNested(m_dom->end_array());
        m_depth = 0;
        return true;
    }
    bool key(std::string &k)
    {
        if (nested())
            return m_dom->key(k);
        m_key = QString::fromUtf8(k.data(), qsizetype(k.size()));
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Nested {
        OrderedJson value;
        int depth = 0; // containers open inside the captured value
    };

    bool nested() const { return m_dom != nullptr; }

    // An object or array inside a record is kept whole as raw JSON, built by the library's
    // own tree builder.
    Nested &nestedOrEnter()
    {
        if (!m_dom) {
            m_nested = Nested();
            m_dom = std::make_unique<Dom>(m_nested.value, false);
        }
        return m_nested;
    }
    bool leaveNested(bool ok)
    {
        if (--m_nested.depth > 0)
            return ok;
        m_dom.reset();
        return ok && scalar(valueFromJson(m_nested.value));
    }

    // A complete value at the current place: a member of a record or an element skipped.
    bool scalar(Value v)
    {
        if (m_depth == 0)
            return false; // a scalar document
        if (m_depth == 1)
            return true; // an element that is not an object
        if (m_key == u"id")
            m_id = v;
        else
            m_record.values.set(m_key, std::move(v));
        return true;
    }

    QString m_collection;
    int m_depth = 0; // 0 outside the document, 1 in its array, 2 in a record
    Record m_record;
    std::optional<Value> m_id;
    QString m_key;
    std::unique_ptr<Dom> m_dom;
    Nested m_nested;
};
} // namespace

std::optional<QList<Record>> readCollectionRecords(const QString &collection, const QByteArray &utf8)
{
    // The parser would skip a byte-order mark; a document with one is not JSON.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    RecordsHandler handler(collection);
    if (!OrderedJson::sax_parse(utf8.constBegin(), utf8.constEnd(), &handler))
        return std::nullopt;
    return std::move(handler.records);
}
