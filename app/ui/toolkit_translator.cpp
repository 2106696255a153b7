#include "ui/toolkit_translator.h"

#include "text/translate.h"

namespace {
// "&Cancel" and "Cancel" are one key: desktop themes mark mnemonics in Qt's button texts,
// and the toolkit drops them from what it shows anyway. "&&" stands for a literal "&".
QString withoutMnemonics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out.append(u'&');
            else
                continue;
            ++i;
            continue;
        }
        out.append(text[i]);
    }
    return out;
}
} // namespace

QString ToolkitTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText || !*sourceText)
        return {};
    const QString key = withoutMnemonics(QString::fromUtf8(sourceText));
    const QString text = ::translate(key);
    // An empty result tells Qt to keep its own source text.
    return text == key ? QString() : text;
}
