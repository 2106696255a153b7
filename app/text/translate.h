#pragma once

// The one translation function. The key is the English text; "{name}" placeholders are
// substituted after translation, in the order the parameters were given.

#include "model/ordered_map.h"

#include <QHash>
#include <QString>

#include <functional>

using TranslationParams = OrderedMap<QString>;
using TranslateHook = std::function<QString(const QString &key, const TranslationParams &params)>;
using TranslationTable = QHash<QString, QString>;

QString translate(const QString &key, const TranslationParams &params = {});

// The process-wide translator hook; set by the application entry.
void setTranslateHook(TranslateHook hook);
const TranslateHook &translateHook();
// The hook the application installs at start-up: looks the key up in the current table.
QString initialTranslateHook(const QString &key, const TranslationParams &params);

// The default hook: fills the placeholders of the key itself, in parameter order.
QString substitutePlaceholders(const QString &key, const TranslationParams &params);
// Looks the key up in the current table (with the number fallback), then fills the
// placeholders.
QString translateWithTable(const QString &key, const TranslationParams &params = {});

// The current language's table (empty for English).
const TranslationTable &translationTable();
void setTranslationTable(TranslationTable table);
