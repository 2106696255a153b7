/*
 * Serves QML the translation singleton: a per-engine JavaScript function that calls text(), the
 * current language and its direction, and the language list. Each of these is read through the
 * LanguageSource given at construction, with a fallback when a callback is empty. setLanguage
 * hands the choice to the source. languageChanged bumps the revision, so every binding on these
 * properties is read again, and it retranslates the engine's toolkit texts.
 */
#include "ui/translator_bridge.h"

#include "model/logging.h"
#include "text/translate.h"
#include "ui/qml_engine_objects.h"

#include <QJSEngine>
#include <QJSValueIterator>
#include <QQmlEngine>

#include <memory>

TranslatorBridge::TranslatorBridge(LanguageSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
}

TranslatorBridge *TranslatorBridge::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<TranslatorBridge>(engine);
}

QJSValue TranslatorBridge::t()
{
    // Null until the object is exposed to an engine; the caller then gets undefined.
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return {};
    auto it = m_functions.find(engine);
    if (it == m_functions.end()) {
        // The cached function lives on that engine's heap, so it is dropped along with the engine.
        connect(engine, &QObject::destroyed, this, [this, engine] { m_functions.remove(engine); });
        QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
        // A closure over the bridge, so QML can write t(key) without a params object and text()
        // still gets {}.
        const QJSValue maker = engine->evaluate(QStringLiteral(
            "(function (bridge) { return function (key, params) {"
            " return bridge.text(key, params === undefined ? {} : params); }; })"));
        it = m_functions.insert(engine, maker.call({engine->newQObject(this)}));
    }
    return *it;
}

QString TranslatorBridge::language() const
{
    return m_source.current ? m_source.current() : QStringLiteral("en");
}

bool TranslatorBridge::rightToLeft() const
{
    const QString code = language();
    // The direction comes from the built-in list, not the source's options: a code not found there
    // reads as left to right.
    for (const auto &option : interfaceLanguages())
        if (option.code == code)
            return option.rightToLeft;
    return false;
}

bool TranslatorBridge::translationsReady() const
{
    return m_source.ready && m_source.ready();
}

QVariantList TranslatorBridge::languageOptions() const
{
    QVariantList list;
    const auto options = m_source.options ? m_source.options() : interfaceLanguages();
    for (const auto &option : options)
        list.append(QVariantMap{{QStringLiteral("code"), option.code},
                                {QStringLiteral("nativeName"), option.nativeName},
                                {QStringLiteral("rightToLeft"), option.rightToLeft}});
    return list;
}

QString TranslatorBridge::text(const QString &key, const QJSValue &params) const
{
    TranslationParams ordered;
    if (params.isObject()) {
        QJSValueIterator it(params);
        while (it.hasNext()) {
            it.next();
            // Every value becomes its string, taken in the object's property order.
            ordered.set(it.name(), it.value().toString());
        }
    }
    return translate(key, ordered);
}

void TranslatorBridge::setLanguage(const QString &code)
{
    if (!m_source.choose)
        return;
    try {
        const QString before = language();
        m_source.choose(code);
        // A source that switches at once is seen here; one that loads first reports
        // through languageChanged when it is done.
        if (language() != before)
            languageChanged();
    } catch (const std::exception &e) {
        // A failing choose is only logged; languageChanged is not called, so the revision stays as
        // it was.
        qCWarning(lcUi).noquote() << "Changing the language failed:" << e.what();
    }
}

void TranslatorBridge::languageChanged()
{
    ++m_revision;
    Q_EMIT revisionChanged();
    // The toolkit's own texts come through the installed translator.
    if (auto *engine = qobject_cast<QQmlEngine *>(qjsEngine(this)))
        engine->retranslate();
}

LanguageSource standaloneLanguageSource()
{
    auto code = std::make_shared<QString>(QStringLiteral("en"));
    LanguageSource source;
    source.options = [] { return interfaceLanguages(); };
    source.current = [code] { return *code; };
    source.ready = [] { return true; };
    // An unknown code falls back to en rather than keeping the previous choice.
    source.choose = [code](const QString &chosen) {
        *code = QStringLiteral("en");
        for (const auto &option : interfaceLanguages())
            if (option.code == chosen)
                *code = chosen;
    };
    return source;
}
