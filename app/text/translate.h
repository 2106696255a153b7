#pragma once

// The one translation function. The key is the English text; "{name}" placeholders are
// substituted after translation, in the order the parameters were given.

#include "model/ordered_map.h"
#include "model/scoped_override.h"

#include <QHash>
#include <QString>

#include <functional>

using TranslationParams = OrderedMap<QString>;
using TranslateHook = std::function<QString(const QString &key, const TranslationParams &params)>;
using TranslationTable = QHash<QString, QString>;

QString translate(const QString &key, const TranslationParams &params = {});

// Replaces the translator while it lives (tests); without one, translate() looks the key
// up in the current language's table.
class TranslateHookScope : ScopedOverride<TranslateHook> {
public:
    explicit TranslateHookScope(TranslateHook hook);
};

// The default hook: fills the placeholders of the key itself, in parameter order.
QString substitutePlaceholders(const QString &key, const TranslationParams &params);
// Looks the key up in the current table (with the number fallback), then fills the
// placeholders.
QString translateWithTable(const QString &key, const TranslationParams &params = {});

// Whether the current table has a text for the key (the number fallback included).
bool hasTranslation(const QString &key, const TranslationParams &params = {});

// The current language's table (empty for English); the language module loads it.
const TranslationTable &translationTable();
// Makes a table current while it lives (tests), whatever language is loaded.
class TranslationTableScope : ScopedOverride<TranslationTable> {
public:
    explicit TranslationTableScope(TranslationTable table);
};
