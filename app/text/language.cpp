#include "text/language.h"

#include "model/secure_store.h"
#include "text/translate.h"
#include "text/translation_slots.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

struct LanguageStateAccess {
    static void apply(const QString &code)
    {
        LanguageState &s = LanguageState::instance();
        s.m_currentLanguage = code;
        ++s.m_revision;
        Q_EMIT s.changed();
    }
    static void setReady(bool ready)
    {
        LanguageState &s = LanguageState::instance();
        if (s.m_translationsReady == ready)
            return;
        s.m_translationsReady = ready;
        Q_EMIT s.changed();
    }
};

namespace {
struct Translator {
    quint64 lastRequest = 0; // numbers the loads; only the newest one may take effect
    bool storeReady = false; // the stored choice is written only after start-up set it up
    bool writing = false;
    bool writeAgain = false;
    LanguageFileSource source;
};

Translator &translator()
{
    static Translator t;
    return t;
}

QCoro::Task<std::optional<QByteArray>> readResource(QString code)
{
    QFile file(QStringLiteral(":/assets/l10n/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

// Members whose value is a non-empty text; anything else in the file is ignored.
TranslationTable parseTable(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    TranslationTable table;
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            continue;
        QString text = it.value().toString();
        if (!text.isEmpty())
            table.insert(it.key(), std::move(text));
    }
    return table;
}

// Loads and applies the language unless a newer load was asked for meanwhile; tells
// whether it applied.
QCoro::Task<bool> loadNewest(QString code)
{
    Translator &t = translator();
    const quint64 request = ++t.lastRequest;
    const QString resolved = resolveLanguage(code).code;
    TranslationTable table;
    if (resolved != QStringLiteral("en")) {
        try {
            const LanguageFileSource source = t.source ? t.source : LanguageFileSource(readResource);
            const std::optional<QByteArray> bytes = co_await source(resolved);
            if (bytes)
                table = parseTable(*bytes);
        } catch (...) {
            table.clear();
        }
    }
    if (request != t.lastRequest)
        co_return false;
    // The table and the code change together, with no wait between them.
    TranslationSlots::table() = std::move(table);
    LanguageStateAccess::apply(resolved);
    co_return true;
}

// Writes the current code. Writes never overlap: one asked for while another runs is
// done after it with the code current then, so the last choice is the one stored.
QCoro::Task<> storeChoice()
{
    Translator &t = translator();
    if (t.writing) {
        t.writeAgain = true;
        co_return;
    }
    t.writing = true;
    do {
        t.writeAgain = false;
        const QString code = currentLanguage();
        try {
            co_await secureStore().write(languageStoreKey, code);
        } catch (...) {
            // Not remembered; the language still changes for this run.
        }
    } while (t.writeAgain);
    t.writing = false;
}

QString mapDeprecatedSubtag(const QString &language)
{
    static const QHash<QString, QString> current{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return current.value(language, language);
}

bool isSupported(const QString &code)
{
    for (const LanguageOption &o : supportedLanguages())
        if (o.code == code)
            return true;
    return false;
}
} // namespace

const QList<LanguageOption> &supportedLanguages()
{
    static const QList<LanguageOption> options{
        {QStringLiteral("en"), QStringLiteral("English"), false},
        {QStringLiteral("ar"), QStringLiteral("العربية"), true},
        {QStringLiteral("bn"), QStringLiteral("বাংলা"), false},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), false},
        {QStringLiteral("es"), QStringLiteral("Español"), false},
        {QStringLiteral("fr"), QStringLiteral("Français"), false},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), false},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"), false},
        {QStringLiteral("ja"), QStringLiteral("日本語"), false},
        {QStringLiteral("ko"), QStringLiteral("한국어"), false},
        {QStringLiteral("pt"), QStringLiteral("Português"), false},
        {QStringLiteral("ru"), QStringLiteral("Русский"), false},
        {QStringLiteral("sw"), QStringLiteral("Kiswahili"), false},
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), false},
        {QStringLiteral("ur"), QStringLiteral("اردو"), true},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), false},
        {QStringLiteral("zh"), QStringLiteral("中文"), false},
    };
    return options;
}

const LanguageOption &resolveLanguage(const QString &code)
{
    for (const LanguageOption &o : supportedLanguages())
        if (o.code == code)
            return o;
    return supportedLanguages().first();
}

QString systemLanguageFrom(const QStringList &localeNames)
{
    for (const QString &name : localeNames) {
        qsizetype end = 0;
        while (end < name.size() && name[end] != u'-' && name[end] != u'_')
            ++end;
        const QString code = mapDeprecatedSubtag(name.left(end).toLower());
        if (isSupported(code))
            return code;
    }
    return QStringLiteral("en");
}

QString systemLanguage()
{
    if (!QCoreApplication::instance())
        return QStringLiteral("en");
    return systemLanguageFrom(QLocale::system().uiLanguages());
}

QCoro::Task<> loadLanguage(QString code)
{
    co_await loadNewest(std::move(code));
}

QCoro::Task<> setLanguage(QString code)
{
    const bool applied = co_await loadNewest(std::move(code));
    // A newer choice superseded this one; it stores itself.
    if (!applied || !translator().storeReady)
        co_return;
    co_await storeChoice();
}

QCoro::Task<> initLanguage()
{
    Translator &t = translator();
    LanguageStateAccess::setReady(true);
    t.storeReady = true;
    const quint64 before = t.lastRequest;
    std::optional<QString> stored;
    try {
        stored = co_await secureStore().read(languageStoreKey);
    } catch (...) {
        stored.reset(); // an unreachable keyring reads as no choice
    }
    // The user chose a language while the stored choice was being read: keep it.
    if (t.lastRequest != before)
        co_return;
    const QString code = stored && !stored->isEmpty() ? *stored : systemLanguage();
    co_await loadNewest(code);
}

QString currentLanguage()
{
    return LanguageState::instance().currentLanguage();
}

bool translationsReady()
{
    return LanguageState::instance().translationsReady();
}

QString translateForSentence(const QString &label)
{
    const QString text = translate(label);
    return currentLanguage() == QStringLiteral("de") ? text : text.toLower();
}

LanguageFilesScope::LanguageFilesScope(LanguageFileSource source) : ScopedOverride(translator().source, std::move(source)) {}

void resetLanguageState()
{
    Translator &t = translator();
    ++t.lastRequest; // loads still under way no longer apply
    t.storeReady = false;
    t.writing = false;
    t.writeAgain = false;
    TranslationSlots::table().clear();
    LanguageStateAccess::setReady(false);
    LanguageStateAccess::apply(QStringLiteral("en"));
}

LanguageState &LanguageState::instance()
{
    static LanguageState *state = new LanguageState; // lives for the whole process
    return *state;
}

bool LanguageState::rightToLeft() const
{
    return resolveLanguage(m_currentLanguage).rightToLeft;
}
