#include "text/translate.h"

namespace {
TranslateHook &hook()
{
    static TranslateHook h;
    return h;
}

QString substitute(QString text, const TranslationParams &params)
{
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}
} // namespace

QString translate(const QString &key, const TranslationParams &params)
{
    if (hook())
        return hook()(key, params);
    return substitute(key, params);
}

void setTranslateHook(TranslateHook h)
{
    hook() = std::move(h);
}

const TranslateHook &translateHook()
{
    return hook();
}

QString initialTranslateHook(const QString &key, const TranslationParams &params)
{
    return substitute(key, params);
}
