/*
 * Copies each supported language's code, native name and direction into the UI's option list, in
 * the same order.
 */
#include "ui/language_source.h"

#include "text/language.h"

QList<UiLanguageOption> interfaceLanguages()
{
    QList<UiLanguageOption> out;
    for (const LanguageOption &o : supportedLanguages())
        out.append(UiLanguageOption{o.code, o.nativeName, o.rightToLeft});
    return out;
}
