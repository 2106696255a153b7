/*
 * Backs one form field for the QML form. The constructor fixes its presentation from the field
 * type: currency or percent decoration, the starting text of typed kinds, and for choices and
 * references parallel lists of shown items and stored values, with the current item found from the
 * working value. Edits go either to m_text (typed kinds) or to m_working (dates, dropdowns,
 * switches), and validate() and submittedValue() read from the same place. Texts are translated
 * when read, so a language change only re-emits signals.
 */
#include "screens/field_editor.h"

#include "text/language.h"
#include "text/lenient_parse.h"
#include "engine/app_controller.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <algorithm>
#include <cmath>

namespace {
// Kinds edited as free text in m_text; the other kinds edit m_working.
bool isTypedKind(FieldType t)
{
    switch (t) {
    case FieldType::text:
    case FieldType::multiline:
    case FieldType::number:
    case FieldType::money:
    case FieldType::percent:
    case FieldType::phone:
    case FieldType::email:
        return true;
    default:
        return false;
    }
}

bool isNumericKind(FieldType t)
{
    return t == FieldType::number || t == FieldType::money || t == FieldType::percent;
}

QString workingText(const std::optional<Value> &v)
{
    return v ? v->textForm() : QString();
}
} // namespace

QString initialEditorText(const std::optional<Value> &value)
{
    if (!value)
        return {};
    // Only a finite whole double loses its fraction: 15.0 gives "15", while 12.5, NaN and infinity
    // fall through to textForm().
    if (value->isDouble()) {
        const double d = value->toDouble();
        if (std::isfinite(d) && std::fmod(d, 1.0) == 0.0)
            return QString::number(d, 'f', 0);
    }
    return value->textForm();
}

double FieldEditor::widthFor(FieldType type, double windowWidth)
{
    // A window of 500 gives 460; one narrower than 40 gives 0 rather than a negative width.
    if (windowWidth >= 820)
        return type == FieldType::multiline ? 736 : 360;
    return std::max(0.0, windowWidth - 40);
}

FieldEditor::FieldEditor(const FieldDefinition &field, std::optional<Value> working, AppController *controller,
                         QObject *parent)
    : QObject(parent), m_field(field), m_controller(controller), m_working(std::move(working))
{
    connect(&LanguageState::instance(), &LanguageState::changed, this, &FieldEditor::onLanguageChanged);
    // The currency is read once from the controller's formatter, so the prefix stays as built for
    // the editor's life.
    if (field.type == FieldType::money)
        m_prefix = formatterOf(*controller).currency + QLatin1Char(' ');
    if (field.type == FieldType::percent)
        m_suffix = QStringLiteral("%");
    if (isTypedKind(field.type))
        m_text = initialEditorText(m_working);

    // Items and values share indexes; choice items are keys translated when shown, while their
    // values stay the stored option texts.
    if (field.type == FieldType::choice) {
        for (const QString &o : field.options) {
            m_items.append({o, true});
            m_itemValues.append(o);
        }
    } else if (field.type == FieldType::ref && field.refCollection) {
        // Sorted by lower-cased title; stable_sort keeps the store order among equal titles. The
        // pointers in keyed point into records, which lives until the constructor ends.
        QList<Record> records = recordsOf(controller->store(), *field.refCollection);
        QList<std::pair<QString, const Record *>> keyed;
        for (const Record &r : std::as_const(records))
            keyed.append({recordTitle(*controller, &r).toLower(), &r});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        if (!field.required) {
            m_items.append({QStringLiteral("None"), true});
            m_itemValues.append(QString());
        }
        for (const auto &[title, r] : std::as_const(keyed)) {
            m_items.append({recordTitle(*controller, r), false});
            m_itemValues.append(r->id);
        }
        // With nothing to refer to, supportingText() asks for such records first; the plural label
        // is translated only when read.
        if (records.isEmpty())
            m_missingTarget = collectionDefinitionOf(controller->definition(), *field.refCollection).pluralLabel;
    }
    // A working value absent from the list leaves index -1; a missing value of an optional
    // reference has empty text and so selects "None".
    if (!m_itemValues.isEmpty())
        m_currentIndex = int(m_itemValues.indexOf(workingText(m_working)));
}

QString FieldEditor::label() const
{
    return translate(m_field.label) + (m_field.required ? QStringLiteral(" *") : QString());
}

QString FieldEditor::hint() const
{
    return isTypedKind(m_field.type) && m_field.hint ? translate(*m_field.hint) : QString();
}

QString FieldEditor::error() const
{
    return m_errorKey.isEmpty() ? QString() : translate(m_errorKey);
}

QStringList FieldEditor::itemTexts() const
{
    QStringList texts;
    for (const Item &item : m_items)
        texts.append(item.translated ? translate(item.text) : item.text);
    return texts;
}

QString FieldEditor::supportingText() const
{
    if (m_missingTarget.isEmpty())
        return {};
    return translate(QStringLiteral("Add {what} first."), {{QStringLiteral("what"), translateForSentence(m_missingTarget)}});
}

void FieldEditor::onLanguageChanged()
{
    Q_EMIT textsChanged();
    Q_EMIT errorChanged();
    // A dropdown given new item texts falls back to its first item: show the chosen one again.
    Q_EMIT currentIndexChanged();
}

QString FieldEditor::kind() const
{
    // The text after the first dot of fieldTypeText; a text without a dot gives an empty kind.
    return fieldTypeText(m_field.type).section(QLatin1Char('.'), 1);
}

bool FieldEditor::isTyped() const
{
    return isTypedKind(m_field.type);
}

bool FieldEditor::isNumeric() const
{
    return isNumericKind(m_field.type);
}

void FieldEditor::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void FieldEditor::setCurrentIndex(int index)
{
    // Index -1 clears the selection but leaves m_working as it was; indexes out of range or equal
    // to the current one change nothing.
    if (index < -1 || index >= m_itemValues.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    if (index >= 0) {
        const QString v = m_itemValues.at(index);
        // "None" of an optional reference clears it.
        if (m_field.type == FieldType::ref && v.isEmpty())
            m_working = Value();
        else
            m_working = Value(v);
    }
    Q_EMIT currentIndexChanged();
}

QString FieldEditor::dateText() const
{
    const std::optional<QDate> d = m_working ? toDateOnly(*m_working) : std::nullopt;
    return d ? formatDate(formatterOf(*m_controller), d) : QString();
}

QDate FieldEditor::pickerInitialDate() const
{
    // A stored date outside the picker's range (from an import or a sync) opens the picker
    // on the nearest day it can show; the stored date stays unless a day is picked.
    const std::optional<QDate> d = m_working ? toDateOnly(*m_working) : std::nullopt;
    const QDate day = d ? *d : todayDate();
    return std::clamp(day, firstDate(), lastDate());
}

void FieldEditor::pickDate(QDate day)
{
    if (!day.isValid())
        return;
    // Stored as the isoDate text of the clamped day, so a day past the picker's range is saved as
    // its last date; every pick emits, even of the same day.
    m_working = Value(isoDate(std::clamp(day, firstDate(), lastDate())));
    Q_EMIT workingValueChanged();
}

bool FieldEditor::isChecked() const
{
    return m_working && m_working->isBool() && m_working->toBool();
}

void FieldEditor::setChecked(bool on)
{
    // A missing or non-bool working value is replaced by a bool even when on is false.
    if (m_working && m_working->isBool() && m_working->toBool() == on)
        return;
    m_working = Value(on);
    Q_EMIT workingValueChanged();
}

QString FieldEditor::validate()
{
    QString message;
    const QString required = QStringLiteral("Required");
    // Each kind is checked where its input lives: dates in m_working, dropdowns at the chosen
    // item, typed kinds in the trimmed text; a switch always passes.
    switch (m_field.type) {
    case FieldType::date:
        if (m_field.required && workingText(m_working).trimmed().isEmpty())
            message = required;
        break;
    case FieldType::choice:
    case FieldType::ref: {
        const QString v = m_currentIndex >= 0 ? m_itemValues.at(m_currentIndex) : QString();
        if (m_field.required && v.trimmed().isEmpty())
            message = required;
        break;
    }
    case FieldType::toggle:
        break;
    default: {
        const QString t = m_text.trimmed();
        // A number is parsed only when text is present, so an empty optional number passes.
        if (m_field.required && t.isEmpty())
            message = required;
        else if (isNumericKind(m_field.type) && !t.isEmpty() && std::isnan(parseNumber(t)))
            message = QStringLiteral("Enter a number");
    }
    }
    // errorChanged fires only when the key changes, so a repeated outcome stays quiet.
    if (message != m_errorKey) {
        m_errorKey = message;
        Q_EMIT errorChanged();
    }
    return error();
}

Value FieldEditor::submittedValue() const
{
    if (isTypedKind(m_field.type)) {
        const QString t = m_text.trimmed();
        if (!isNumericKind(m_field.type))
            return Value(t);
        // An empty numeric field submits the integer 0, not an empty value.
        if (t.isEmpty())
            return Value(qint64(0));
        return Value(parseNumber(t));
    }
    // A required switch that was never touched shows off, so it saves off.
    if (m_field.type == FieldType::toggle && m_field.required && !(m_working && m_working->isBool()))
        return Value(false);
    // Dates, choices and references submit the working value, or an empty Value when there is
    // none.
    return m_working ? *m_working : Value();
}
