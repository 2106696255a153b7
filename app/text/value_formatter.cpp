#include "text/value_formatter.h"

#include "model/accessors.h"
#include "engine/app_controller.h"
#include "text/translate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// How many ref fields a title may follow; a collection may refer to itself.
constexpr int maxTitleDepth = 4;

bool isWhole(double n)
{
    return std::fmod(n, 1.0) == 0.0;
}

// The digits of |value| rounded to `decimals` places, an exact half away from zero, as
// integer digits followed by the decimal digits (no point). The double's exact decimal
// expansion is written first so no digit is ever rounded twice.
std::string roundedDigits(double magnitude, int decimals)
{
    int fractionBits = 0;
    if (magnitude != 0.0) {
        int exponent = 0;
        const double mantissa = std::frexp(magnitude, &exponent);
        const auto bits = static_cast<quint64>(std::ldexp(mantissa, 53));
        fractionBits = std::max(0, 53 - exponent - std::countr_zero(bits));
    }
    // A binary fraction of k bits has exactly k decimal digits.
    const int precision = std::max(fractionBits, decimals + 1);
    std::string text(size_t(precision) + 330, '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, precision);
    text.resize(size_t(result.ptr - text.data()));

    const size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    digits.append(text, point + 1, size_t(decimals));
    if (text[point + 1 + size_t(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    return digits;
}

QString formatWholeOrTwo(const ValueFormatter &f, double n)
{
    return formatNumber(f, n, isWhole(n) ? 0 : 2);
}

const CollectionDefinition *findCollection(const AppDefinition &definition, QStringView key)
{
    for (const CollectionDefinition &c : definition.collections)
        if (c.key == key)
            return &c;
    return nullptr;
}

QString titleAt(const AppDefinition &definition, const RecordStore &store, const Record *record, int depth,
                const ValueFormatter *given);

// `given` is the caller's formatter; without one it is made only for a value that needs it.
QString fieldTextAt(const AppDefinition &definition, const RecordStore &store, const Record &record,
                    QStringView key, int depth, const ValueFormatter *given)
{
    if (key == u"number")
        return textValue(record, key);
    const CollectionDefinition *collection = findCollection(definition, record.collection);
    const FieldDefinition *field = collection ? fieldDefinitionOf(*collection, key) : nullptr;
    const Value value = record.value(key);
    const QString text = value.textForm();
    // A stored infinity or not-a-number has no display.
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return {};
    if (!field || value.isNull() || text.isEmpty())
        return text;

    std::optional<ValueFormatter> made;
    const auto formatter = [&]() -> const ValueFormatter & {
        return given ? *given : made.emplace(formatterOf(definition, store));
    };
    const double n = numberValue(record, key);
    switch (field->type) {
    case FieldType::money:
        return formatMoney(formatter(), n);
    case FieldType::percent:
        if (!std::isfinite(n))
            return {};
        return formatWholeOrTwo(formatter(), n) + QLatin1Char('%');
    case FieldType::number:
        if (field->label.toLower().contains(QStringLiteral("year")) && n >= 1900 && n <= 2200)
            return QString::number(qint64(std::round(n)));
        return formatWholeOrTwo(formatter(), n);
    case FieldType::date:
        return formatDate(formatter(), dateValue(record, key));
    case FieldType::choice:
        return translate(text);
    case FieldType::ref: {
        if (!field->refCollection || depth >= maxTitleDepth)
            return {};
        const Record *target = referencedRecord(store, *field->refCollection, Value(text));
        return target ? titleAt(definition, store, target, depth + 1, given) : QString();
    }
    case FieldType::toggle:
        return value.isBool() && value.toBool() ? translate(QStringLiteral("Yes")) : translate(QStringLiteral("No"));
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::phone:
    case FieldType::email:
        break;
    }
    return text;
}

QString titleAt(const AppDefinition &definition, const RecordStore &store, const Record *record, int depth,
                const ValueFormatter *given)
{
    if (!record)
        return {};
    const QString untitled = QStringLiteral("(untitled)");
    const CollectionDefinition *c = findCollection(definition, record->collection);
    if (!c)
        return untitled;
    QString key;
    if (c->titleField)
        key = *c->titleField;
    else if (c->numberPrefix)
        key = QStringLiteral("number");
    else if (!c->fields.empty())
        key = c->fields.front().key;
    else
        return untitled;
    const QString t = fieldTextAt(definition, store, *record, key, depth, given);
    return t.isEmpty() ? untitled : t;
}
} // namespace

ValueFormatter formatterOf(const AppDefinition &definition, const RecordStore &store)
{
    ValueFormatter f{definition.defaultCurrency, 0};
    // An empty currency setting counts as none, so amounts never lose their currency.
    if (const Value *currency = store.settings().find(u"currency")) {
        const QString text = currency->textForm();
        if (!text.isEmpty())
            f.currency = text;
    }
    if (const Value *decimals = store.settings().find(u"decimals"))
        if (decimals->isNumber() && decimals->toDouble() == 2.0)
            f.decimals = 2;
    return f;
}

ValueFormatter formatterOf(const AppController &c)
{
    return formatterOf(*c.definition, *c.store);
}

QString formatNumber(const ValueFormatter &formatter, double value, std::optional<int> decimals)
{
    if (!std::isfinite(value))
        return {};
    // From 1e21 on the digits past the 17th are noise of the binary value: the shortest
    // exponent form that reads back the same number is written instead (1e+26).
    if (std::fabs(value) >= 1e21) {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        return QString::fromLatin1(text, qsizetype(result.ptr - text));
    }
    const int d = std::clamp(decimals.value_or(formatter.decimals), 0, 100);
    const std::string digits = roundedDigits(std::fabs(value), d);
    const size_t integerCount = digits.size() - size_t(d);

    QString out;
    out.reserve(qsizetype(digits.size() + integerCount / 3 + 2));
    // A value that rounds to zero is written without a sign.
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos)
        out += QLatin1Char('-');
    for (size_t i = 0; i < integerCount; ++i) {
        if (i > 0 && (integerCount - i) % 3 == 0)
            out += QLatin1Char(',');
        out += QLatin1Char(digits[i]);
    }
    if (d > 0) {
        out += QLatin1Char('.');
        for (size_t i = integerCount; i < digits.size(); ++i)
            out += QLatin1Char(digits[i]);
    }
    return out;
}

QString formatMoney(const ValueFormatter &f, double value)
{
    if (!std::isfinite(value))
        return {};
    return f.currency + QLatin1Char(' ') + formatNumber(f, value, f.decimals);
}

QString formatDate(const ValueFormatter &, std::optional<QDate> date)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date || !date->isValid())
        return {};
    return QStringLiteral("%1 %2 %3")
        .arg(date->day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[date->month() - 1]))
        .arg(astronomicalYear(*date));
}

QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key)
{
    return fieldTextAt(definition, store, record, key, 0, nullptr);
}

QString formatFieldValue(const AppDefinition &definition, const RecordStore &store, const Record &record,
                         QStringView key, const ValueFormatter &formatter)
{
    return fieldTextAt(definition, store, record, key, 0, &formatter);
}

QString formatFieldValue(const AppController &c, const Record &record, QStringView key)
{
    return formatFieldValue(*c.definition, *c.store, record, key);
}

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record)
{
    return titleAt(definition, store, record, 0, nullptr);
}

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record,
                    const ValueFormatter &formatter)
{
    return titleAt(definition, store, record, 0, &formatter);
}

QString recordTitle(const AppController &c, const Record *record)
{
    return recordTitle(*c.definition, *c.store, record);
}

QString formatComputedValue(const AppDefinition &definition, const RecordStore &store, const Value &value,
                            bool money)
{
    if (value.isNull())
        return {};
    if (value.isDate())
        return formatDate(formatterOf(definition, store), value.date());
    if (!value.isNumber())
        return translate(value.textForm());
    const ValueFormatter f = formatterOf(definition, store);
    const double n = value.toDouble();
    if (money)
        return formatMoney(f, n);
    return std::isfinite(n) ? formatWholeOrTwo(f, n) : QString();
}

QString formatComputedValue(const AppController &c, const Value &value, bool money)
{
    return formatComputedValue(*c.definition, *c.store, value, money);
}
