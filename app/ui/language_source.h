#pragma once

// What the UI needs from the interface-language machinery: the offered languages, the
// current one, whether the tables are ready, and a way to choose another. The shell wires
// it to the language module; tests wire their own.

#include <QList>
#include <QString>

#include <functional>

struct UiLanguageOption {
    QString code;
    QString nativeName;
    bool rightToLeft = false;
};

struct LanguageSource {
    std::function<QList<UiLanguageOption>()> options;
    std::function<QString()> current;
    std::function<bool()> ready;
    // Starts the change; the bridge is told through TranslatorBridge::languageChanged
    // once the new table is in place.
    std::function<void(const QString &code)> choose;
};

// The 17 interface languages in menu order.
QList<UiLanguageOption> interfaceLanguages();
