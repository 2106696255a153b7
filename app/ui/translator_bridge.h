#pragma once

// The QML singleton `Tr`. Every visible text in QML goes through `Tr.t(key, params)`;
// `t` is a property that changes with the language, so every binding that calls it is
// evaluated again after a change of language.

#include "ui/language_source.h"

#include <QHash>
#include <QJSValue>
#include <QLocale>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class TranslatorBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(QJSValue t READ t NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString language READ language NOTIFY revisionChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY revisionChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY revisionChanged)
    Q_PROPERTY(bool translationsReady READ translationsReady NOTIFY revisionChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)

public:
    // The engine's own, as given to it (ui/qml_engine_objects.h).
    static TranslatorBridge *create(QQmlEngine *engine, QJSEngine *);
    explicit TranslatorBridge(LanguageSource source, QObject *parent = nullptr);

    QJSValue t();
    int revision() const { return m_revision; }
    QString language() const;
    bool rightToLeft() const;
    QLocale locale() const { return QLocale(language()); }
    bool translationsReady() const;
    // {code, nativeName, rightToLeft} per language, in menu order.
    QVariantList languageOptions() const;

    // translate() with the parameters of a JavaScript object, in their order.
    Q_INVOKABLE QString text(const QString &key, const QJSValue &params = {}) const;
    // Starts the change of language; does not wait for it.
    Q_INVOKABLE void setLanguage(const QString &code);

    // Called when the current language or the readiness of the tables has changed.
    void languageChanged();

Q_SIGNALS:
    void revisionChanged();

private:
    LanguageSource m_source;
    int m_revision = 0;
    QHash<QJSEngine *, QJSValue> m_functions;
};

// A language source with the 17 languages that only remembers the choice, at once.
LanguageSource standaloneLanguageSource();
