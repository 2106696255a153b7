/*
 * Turns stored values into display text in one fixed style: commas between thousands, a full stop
 * before decimals, and dates as a two-digit day, a short month name and a year. appendNumber
 * writes ASCII digits into a std::string, and latin1 turns that into a QString at the end.
 * fieldTextAt serves both formatFieldValue and recordTitle: it hands money, percent, number and
 * date fields to PlainFieldFormat and handles choice, toggle and ref fields itself. titleAt and
 * fieldTextAt call each other to follow ref fields, and depth counts the hops. formatterOf reads
 * the store's settings to supply the currency and the decimal count.
 */
#include "text/value_formatter.h"

#include "model/accessors.h"
#include "text/translate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// How many ref fields a title may follow; a collection may refer to itself.
constexpr int maxTitleDepth = 4;

// False for an infinity or not-a-number, so those never take the whole-number path.
bool isWhole(double n)
{
    return std::isfinite(n) && std::trunc(n) == n; // as fmod(n, 1) == 0, without its cost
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
        // The mantissa lies in [0.5, 1), so scaling it by 2^53 gives the 53-bit significand as an
        // integer; its trailing zero bits carry no fraction.
        const auto bits = static_cast<quint64>(std::ldexp(mantissa, 53));
        // Example: 2.5 has mantissa 0.625 and exponent 2; the significand is 5·2^50, with 50
        // trailing zeros, so fractionBits = 53 − 2 − 50 = 1, and one decimal digit writes 2.5
        // exactly.
        fractionBits = std::max(0, 53 - exponent - std::countr_zero(bits));
    }
    // A binary fraction of k bits has exactly k decimal digits.
    const int precision = std::max(fractionBits, decimals + 1);
    std::string text(size_t(precision) + 330, '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, precision);
    text.resize(size_t(result.ptr - text.data()));

    // precision is at least 1, so the fixed form always has a point.
    const size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    digits.append(text, point + 1, size_t(decimals));
    // The digit after the kept ones decides. With 2.5 and 0 decimals, digits is "2", the next
    // digit is '5', and the result is "3". A carry turns trailing nines into zeros: 9.996 at 2
    // decimals gives "999", then "1000", which reads as 10.00.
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

// The digits, sign, group and decimal separators of formatNumber.
void appendNumber(std::string &out, double value, int decimals)
{
    // An infinity or not-a-number appends nothing, so callers get an empty text.
    if (!std::isfinite(value))
        return;
    // From 1e21 on the digits past the 17th are noise of the binary value: the shortest
    // exponent form that reads back the same number is written instead (1e+26).
    if (std::fabs(value) >= 1e21) {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
        out.append(text, size_t(result.ptr - text));
        return;
    }
    // A negative decimal count means none, and more than 100 is capped.
    const int d = std::clamp(decimals, 0, 100);
    std::string digits;
    const double magnitude = std::fabs(value);
    // A whole number below 2^53 is its own integer: its digits need no rounding.
    if (magnitude < 9007199254740992.0 && isWhole(magnitude)) {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, quint64(magnitude));
        digits.reserve(size_t(result.ptr - text) + size_t(d));
        digits.append(text, size_t(result.ptr - text));
        digits.append(size_t(d), '0');
    } else {
        digits = roundedDigits(magnitude, d);
    }
    // digits always ends with exactly d decimal digits, and everything before them is the integer
    // part.
    const size_t integerCount = digits.size() - size_t(d);

    // The extra space covers one comma per three integer digits, the sign and the point.
    out.reserve(out.size() + digits.size() + integerCount / 3 + 2);
    // A value that rounds to zero is written without a sign.
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos)
        out.push_back('-');
    // A comma goes before each digit that has a multiple of three digits after it in the integer
    // part. Example: 1234567.891 at 2 decimals gives digits "123456789" with integerCount 7, so
    // commas go before i = 1 and 4, giving "1,234,567.89".
    for (size_t i = 0; i < integerCount; ++i) {
        if (i > 0 && (integerCount - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    if (d > 0) {
        out.push_back('.');
        out.append(digits, integerCount, std::string::npos);
    }
}

void appendWholeOrTwo(std::string &out, double n)
{
    // Example: 3 shows as "3" and 12.5 as "12.50".
    appendNumber(out, n, isWhole(n) ? 0 : 2);
}

void appendDate(std::string &out, std::optional<QDate> date)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date || !date->isValid())
        return;
    const int day = date->day();
    // The day always takes two digits, so day 5 is written "05".
    out.push_back(char('0' + day / 10));
    out.push_back(char('0' + day % 10));
    out.push_back(' ');
    out.append(months[date->month() - 1]);
    out.push_back(' ');
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, astronomicalYear(*date));
    out.append(text, size_t(result.ptr - text));
}

QString latin1(const std::string &text)
{
    // The empty text gives a null QString rather than an empty one.
    if (text.empty())
        return {};
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

const CollectionDefinition *findCollection(const AppDefinition &definition, QStringView key)
{
    // A linear search by key. The pointer refers into definition.collections and is valid only
    // while the definition is.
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
    // The record number is shown as its stored text, with no field definition involved.
    if (key == u"number")
        return textValue(record, key);
    const CollectionDefinition *collection = findCollection(definition, record.collection);
    const FieldDefinition *field = collection ? fieldDefinitionOf(*collection, key) : nullptr;
    // A key the record lacks is formatted as a default Value, so the rules below still decide what
    // it shows.
    const Value nothing;
    const Value *stored = record.values.find(key);
    const Value &value = stored ? *stored : nothing;
    // A stored infinity or not-a-number has no display.
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return {};
    if (field && PlainFieldFormat::handles(field->type)) {
        std::optional<ValueFormatter> made;
        // The formatter is built from the store only when the caller gave none and a formatted
        // field needs one; for other fields, or when one is given, the store's settings are never
        // read.
        const ValueFormatter &formatter = given ? *given : made.emplace(formatterOf(definition, store));
        PlainFieldText shown;
        PlainFieldFormat(*field).format(value, formatter, shown);
        if (shown.withCurrency)
            return formatter.currency + QLatin1Char(' ') + QLatin1String(shown.ascii.data(), qsizetype(shown.ascii.size()));
        return latin1(shown.ascii);
    }
    const QString text = value.textForm();
    if (!field || value.isNull() || text.isEmpty())
        return text;

    switch (field->type) {
    case FieldType::money:
    case FieldType::percent:
    case FieldType::number:
    case FieldType::date:
        break; // formatted above
    case FieldType::choice:
        // The stored choice text doubles as the translation key.
        return translate(text);
    case FieldType::ref: {
        // Each ref hop adds one to depth, so a collection that refers to itself stops after
        // maxTitleDepth hops with an empty text, which titleAt turns into "(untitled)".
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
    // The title field is chosen in this order: the declared title field, the record number when
    // the collection numbers its records, then the first field.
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
    // Decimals default to 0. Only a numeric setting of exactly 2 changes that; any other value
    // leaves 0.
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


QString formatNumber(const ValueFormatter &formatter, double value, std::optional<int> decimals)
{
    std::string text;
    appendNumber(text, value, decimals.value_or(formatter.decimals));
    return latin1(text);
}

QString formatMoney(const ValueFormatter &f, double value)
{
    if (!std::isfinite(value))
        return {};
    // The currency comes first and a space separates it from the number, as fieldTextAt does for
    // money fields.
    return f.currency + QLatin1Char(' ') + formatNumber(f, value, f.decimals);
}

QString formatDate(const ValueFormatter &, std::optional<QDate> date)
{
    std::string text;
    appendDate(text, date);
    return latin1(text);
}

PlainFieldFormat::PlainFieldFormat(const FieldDefinition &field)
    : m_type(field.type), m_yearLabel(field.label.toLower().contains(QStringLiteral("year")))
{
}

bool PlainFieldFormat::handles(FieldType type)
{
    return type == FieldType::money || type == FieldType::percent || type == FieldType::number
           || type == FieldType::date;
}

void PlainFieldFormat::format(const Value &value, const ValueFormatter &formatter, PlainFieldText &shown) const
{
    shown.withCurrency = false;
    shown.ascii.clear();
    // Nothing stored, an empty text, an infinity or not-a-number show as nothing.
    if (value.isNull() || (value.isText() && value.textView().isEmpty())
        || (value.isJson() && value.jsonView().isEmpty()) || (value.isDouble() && !std::isfinite(value.toDouble())))
        return;
    // Texts and other kinds reach numberOf here; where that gives no finite number, money and
    // percent show nothing.
    const double n = numberOf(value);
    switch (m_type) {
    case FieldType::money:
        if (!std::isfinite(n))
            return;
        shown.withCurrency = true;
        appendNumber(shown.ascii, n, formatter.decimals);
        return;
    case FieldType::percent:
        if (!std::isfinite(n))
            return;
        appendWholeOrTwo(shown.ascii, n);
        shown.ascii.push_back('%');
        return;
    case FieldType::number:
        // A number field labelled as a year, with a value from 1900 to 2200, is written rounded
        // and without commas, so 2100 shows as "2100" and not "2,100".
        if (m_yearLabel && n >= 1900 && n <= 2200) {
            char text[24];
            const auto result = std::to_chars(text, text + sizeof text, qint64(std::round(n)));
            shown.ascii.append(text, size_t(result.ptr - text));
            return;
        }
        appendWholeOrTwo(shown.ascii, n);
        return;
    case FieldType::date:
        // Dates show without a time; appendDate writes nothing when there is no valid date.
        appendDate(shown.ascii, toDateOnly(value));
        return;
    default:
        return;
    }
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


QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record)
{
    return titleAt(definition, store, record, 0, nullptr);
}

QString recordTitle(const AppDefinition &definition, const RecordStore &store, const Record *record,
                    const ValueFormatter &formatter)
{
    return titleAt(definition, store, record, 0, &formatter);
}


QString formatComputedValue(const AppDefinition &definition, const RecordStore &store, const Value &value,
                            bool money)
{
    if (value.isNull())
        return {};
    // Dates are tested before numbers, so a date value is never written as a number.
    if (value.isDate())
        return formatDate(formatterOf(definition, store), value.date());
    // A non-number value is shown through its text, which also serves as the translation key.
    if (!value.isNumber())
        return translate(value.textForm());
    const ValueFormatter f = formatterOf(definition, store);
    const double n = value.toDouble();
    if (money)
        return formatMoney(f, n);
    if (!std::isfinite(n))
        return {};
    std::string text;
    appendWholeOrTwo(text, n);
    return latin1(text);
}

