#pragma once

// The interface languages: the supported list, the choice at start-up (stored choice,
// else the system's, else English), loading a language's table and remembering a change.

#include "model/scoped_override.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct LanguageOption {
    QString code;
    QString nativeName; // shown untranslated, in the language's own script
    bool rightToLeft = false;
};

// Where the stored language choice lives in the secure store.
inline const QString languageStoreKey = QStringLiteral("wq.lang.v1");

// The 17 interface languages in menu order; English first.
const QList<LanguageOption> &supportedLanguages();
// The option of the code, else English.
const LanguageOption &resolveLanguage(const QString &code);

// The first of the system's preferred languages that is supported, else "en".
QString systemLanguage();
// The same rule over a list of locale names in order of preference ("en-US", "in_ID").
QString systemLanguageFrom(const QStringList &localeNames);

// Loads the table of the code (English and unknown codes: empty) and makes it current.
QCoro::Task<> loadLanguage(QString code);
// Applies a language the user chose and remembers it in the secure store.
QCoro::Task<> setLanguage(QString code);
// Chooses the interface language (stored choice, else the system's, else English) and
// loads its table. Awaited by the controller's load.
QCoro::Task<> initLanguage();

QString currentLanguage();
bool translationsReady();

// A label translated as it stands inside a sentence ("New {what}"): in lower case, except
// in German, whose nouns keep their capital.
QString translateForSentence(const QString &label);

// Reads the raw translation file of a supported non-English code; nothing when it
// cannot be read. The application reads its resources; tests put their own source.
using LanguageFileSource = std::function<QCoro::Task<std::optional<QByteArray>>(QString code)>;
// Reads the tables from the source while it lives; an empty function means the resources.
class LanguageFilesScope : ScopedOverride<LanguageFileSource> {
public:
    explicit LanguageFilesScope(LanguageFileSource source);
};
// Back to the state before start-up: English, nothing loaded, no stored-choice holder.
void resetLanguageState();

// The language state that the interface binds to. `revision` grows with every change
// of the table, so bindings that read it re-evaluate their texts.
class LanguageState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool translationsReady READ translationsReady NOTIFY changed)

public:
    static LanguageState &instance();

    QString currentLanguage() const { return m_currentLanguage; }
    bool rightToLeft() const;
    int revision() const { return m_revision; }
    bool translationsReady() const { return m_translationsReady; }

Q_SIGNALS:
    void changed();

private:
    friend struct LanguageStateAccess;
    LanguageState() = default;

    QString m_currentLanguage = QStringLiteral("en");
    int m_revision = 0;
    bool m_translationsReady = false;
};
