#pragma once

#include "model/definitions.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

class AppController;

// The editor of one form field: what it shows, its own part of the working values, and
// its validation message. The form page's QML binds one delegate to each. Its texts are
// translated when read and announced again after a change of language.
class FieldEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the record screens")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY textsChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
    Q_PROPERTY(QString prefix READ prefix CONSTANT)
    Q_PROPERTY(QString suffix READ suffix CONSTANT)
    Q_PROPERTY(bool typed READ isTyped CONSTANT)
    Q_PROPERTY(bool numeric READ isNumeric CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QStringList itemTexts READ itemTexts NOTIFY textsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool canOpen READ canOpen CONSTANT)
    Q_PROPERTY(QString supportingText READ supportingText NOTIFY textsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY workingValueChanged)
    Q_PROPERTY(QDate pickerInitialDate READ pickerInitialDate NOTIFY workingValueChanged)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY workingValueChanged)

public:
    static QDate firstDate() { return QDate(1950, 1, 1); }
    static QDate lastDate() { return QDate(2100, 1, 1); }
    // Editor width in the page: 360 (736 for a multi-line text) from a window of 820 up,
    // else the window's width less the page's 20 + 20 margins.
    static double widthFor(FieldType type, double windowWidth);

    FieldEditor(const FieldDefinition &field, std::optional<Value> working, AppController *controller,
                QObject *parent = nullptr);

    const FieldDefinition &field() const { return m_field; }
    QString key() const { return m_field.key; }
    QString kind() const;
    QString label() const;
    QString hint() const;
    QString prefix() const { return m_prefix; }
    QString suffix() const { return m_suffix; }
    bool isTyped() const;
    bool isNumeric() const;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString error() const;

    QStringList itemTexts() const;
    QStringList itemValues() const { return m_itemValues; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    bool canOpen() const { return !m_items.isEmpty(); }
    QString supportingText() const;

    QString dateText() const;
    QDate pickerInitialDate() const;
    Q_INVOKABLE void pickDate(QDate day);
    // The same from the picker's year, month (1 to 12) and day, which no time zone can shift.
    Q_INVOKABLE void pickDay(int year, int month, int day) { pickDate(QDate(year, month, day)); }

    bool isChecked() const;
    void setChecked(bool on);

    Q_INVOKABLE double width(double windowWidth) const { return widthFor(m_field.type, windowWidth); }

    // Sets and returns the message under the editor; empty when the input passes.
    QString validate();
    // The value this editor contributes to the submitted map.
    Value submittedValue() const;

Q_SIGNALS:
    void textChanged();
    void errorChanged();
    void currentIndexChanged();
    void workingValueChanged();
    void textsChanged();

private:
    // A dropdown item: a key translated when read, or a text shown as it is (a record title).
    struct Item {
        QString text;
        bool translated = false;
    };
    void onLanguageChanged();

    FieldDefinition m_field;
    AppController *m_controller;
    std::optional<Value> m_working;
    QString m_prefix, m_suffix;
    QString m_text;
    QString m_errorKey; // English; empty when the input passes
    QList<Item> m_items;
    QStringList m_itemValues;
    int m_currentIndex = -1;
    QString m_missingTarget; // the plural label of an empty referenced collection
};

// The text a typed editor starts with: whole numbers without a fraction (2021.0 as 2021).
QString initialEditorText(const std::optional<Value> &value);
