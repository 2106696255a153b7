#include "text/translate.h"

#include "text/translation_slots.h"

#include <optional>

TranslateHook &TranslationSlots::hook()
{
    static TranslateHook h;
    return h;
}

TranslationTable &TranslationSlots::table()
{
    static TranslationTable t;
    return t;
}

namespace {
using TranslationSlots::hook;
using TranslationSlots::table;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The first number of a text: a digit followed by any run of digits, commas and full
// stops. Returns its start, or -1, and its length in length.
qsizetype findFirstNumber(const QString &text, qsizetype &length)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == u',' || text[end] == u'.'))
            ++end;
        length = end - i;
        return i;
    }
    length = 0;
    return -1;
}
} // namespace

QString substitutePlaceholders(const QString &key, const TranslationParams &params)
{
    QString text = key;
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

namespace {
// The table's text for the key, with the number fallback; nothing when it has none.
std::optional<QString> lookUp(const QString &key, const TranslationParams &params)
{
    const TranslationTable &t = table();
    if (const auto it = t.constFind(key); it != t.cend())
        return *it;
    if (params.isEmpty() && !t.isEmpty()) {
        // One entry with "{n}" serves every text that differs from it only by its first number.
        qsizetype length = 0;
        const qsizetype start = findFirstNumber(key, length);
        if (start >= 0) {
            QString numberKey = key;
            numberKey.replace(start, length, QStringLiteral("{n}"));
            const auto numbered = t.constFind(numberKey);
            if (numbered != t.cend()) {
                QString text = *numbered;
                return text.replace(QStringLiteral("{n}"), key.mid(start, length));
            }
        }
    }
    return std::nullopt;
}
} // namespace

QString translateWithTable(const QString &key, const TranslationParams &params)
{
    return substitutePlaceholders(lookUp(key, params).value_or(key), params);
}

bool hasTranslation(const QString &key, const TranslationParams &params)
{
    return lookUp(key, params).has_value();
}

QString translate(const QString &key, const TranslationParams &params)
{
    if (hook())
        return hook()(key, params);
    return translateWithTable(key, params);
}

TranslateHookScope::TranslateHookScope(TranslateHook h) : ScopedOverride(hook(), std::move(h)) {}

const TranslationTable &translationTable()
{
    return table();
}

TranslationTableScope::TranslationTableScope(TranslationTable t) : ScopedOverride(table(), std::move(t)) {}
