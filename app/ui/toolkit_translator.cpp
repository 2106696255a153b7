#include "ui/toolkit_translator.h"

#include "text/translate.h"

QString ToolkitTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText || !*sourceText)
        return {};
    const QString key = QString::fromUtf8(sourceText);
    const QString text = ::translate(key);
    // An empty result tells Qt to keep its own source text.
    return text == key ? QString() : text;
}
