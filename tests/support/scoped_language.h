#pragma once

// Switches the interface language inside a test the way the application does: the table
// arrives through the language source, LanguageState announces it, and the QML bridge
// follows LanguageState as the application's start-up wires it.

#include "support/test_util.h"
#include "text/language.h"
#include "text/translate.h"
#include "ui/translator_bridge.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <optional>

class ScopedLanguage {
public:
    explicit ScopedLanguage(TranslatorBridge *bridge)
        : m_connection(QObject::connect(&LanguageState::instance(), &LanguageState::changed, bridge,
                                        &TranslatorBridge::languageChanged))
    {
    }
    ~ScopedLanguage()
    {
        m_files.reset();
        m_hook.reset();
        resetLanguageState();
        QObject::disconnect(m_connection);
    }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

    // From now on until the next switch, notes every key that is translated.
    void recordKeys()
    {
        m_hook.reset();
        m_hook.emplace([keys = m_keys](const QString &key, const TranslationParams &params) {
            keys->insert(key);
            return substitutePlaceholders(key, params);
        });
    }
    // Every noted key as "DE:" and the key, its placeholders kept: a text that missed the
    // change still reads as English.
    QHash<QString, QString> pseudoTable() const
    {
        QHash<QString, QString> table;
        for (const QString &key : std::as_const(*m_keys))
            table.insert(key, QStringLiteral("DE:") + key);
        return table;
    }

    void switchTo(const QString &code, const QHash<QString, QString> &table)
    {
        QJsonObject object;
        for (auto it = table.begin(); it != table.end(); ++it)
            object.insert(it.key(), it.value());
        const QByteArray bytes = QJsonDocument(object).toJson();
        // The loaded table translates from now on, not the key recorder.
        m_hook.reset();
        m_files.reset();
        m_files.emplace([bytes](QString) { return serve(bytes); });
        runTask(loadLanguage(code));
        processEvents();
    }

private:
    static QCoro::Task<std::optional<QByteArray>> serve(QByteArray bytes) { co_return bytes; }

    QMetaObject::Connection m_connection;
    std::optional<TranslateHookScope> m_hook;
    std::optional<LanguageFilesScope> m_files;
    std::shared_ptr<QSet<QString>> m_keys = std::make_shared<QSet<QString>>();
};
