/*
 * Runs a form page: the constructor makes one FieldEditor per field, seeded from the initial
 * values where the key is present, and Save validates every editor, collects their submitted
 * values and awaits the page's save operation. While that runs, the saving flag turns away further
 * saves. Afterwards the page closes with true on success, or keeps the failure as a function so
 * that its message is rebuilt in the current language. openRecordEditor builds such a page for one
 * record, titled New or Edit, and returns what the page closed with.
 */
#include "screens/record_form_model.h"

#include "model/async.h"
#include "model/logging.h"
#include "screens/page_host.h"
#include "engine/app_controller.h"
#include "engine/record_operations.h"
#include "text/language.h"
#include "text/translate.h"

#include <QPointer>

#include <memory>

RecordFormModel::RecordFormModel(TextFunction title, QString saveLabel, AppController *controller,
                                 std::vector<FieldDefinition> fields, const Values &initialValues,
                                 SaveFunction onSave, PageHost *host, QObject *parent)
    : PageModel(controller, host, parent), m_title(std::move(title)), m_saveLabel(std::move(saveLabel)),
      m_onSave(std::move(onSave))
{
    // The title, save label and error text are all made when read, so after a change of language
    // the views only need telling to read them again.
    connect(&LanguageState::instance(), &LanguageState::changed, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT errorTextChanged();
    });
    for (const FieldDefinition &f : fields) {
        const Value *v = initialValues.find(f.key);
        // A key missing from initialValues passes std::nullopt rather than a copied Value.
        m_editors.append(new FieldEditor(f, v ? std::optional<Value>(*v) : std::nullopt, controller, this));
    }
}

QString RecordFormModel::pageType() const
{
    return QStringLiteral("RecordFormPage");
}

QString RecordFormModel::title() const
{
    // An empty title function gives an empty title instead of throwing std::bad_function_call.
    return m_title ? m_title() : QString();
}

QString RecordFormModel::saveLabel() const
{
    return translate(m_saveLabel);
}

QString RecordFormModel::errorText() const
{
    return m_errorText ? m_errorText() : QString();
}

QList<QObject *> RecordFormModel::editorObjects() const
{
    QList<QObject *> out;
    for (FieldEditor *e : m_editors)
        out.append(e);
    return out;
}

FieldEditor *RecordFormModel::editor(QStringView key) const
{
    for (FieldEditor *e : m_editors)
        if (e->key() == key)
            return e;
    return nullptr;
}

bool RecordFormModel::validate()
{
    bool ok = true;
    // Every editor is validated, not just those up to the first failure, so each shows its message
    // in one pass.
    for (FieldEditor *e : m_editors)
        if (!e->validate().isEmpty())
            ok = false;
    return ok;
}

Values RecordFormModel::submittedValues() const
{
    Values values;
    for (FieldEditor *e : m_editors)
        values.set(e->key(), e->submittedValue());
    return values;
}

void RecordFormModel::save()
{
    // The same guard as in submit, so a repeated click starts no task at all.
    if (m_saving || !isShown())
        return;
    detach(submit(), QStringLiteral("Saving the form"));
}

void RecordFormModel::close()
{
    closeWith(false);
}

QCoro::Task<> RecordFormModel::submit()
{
    if (m_saving || !isShown())
        co_return;
    // Invalid input returns before the saving flag is set, so the page never shows as saving.
    if (!validate())
        co_return;
    // The page may be destroyed during the co_await; the QPointer is null then, and every later
    // step goes through it.
    QPointer<RecordFormModel> self(this);
    const Values values = submittedValues();
    // The save operation is copied: the page may be gone when it completes.
    const SaveFunction onSave = m_onSave;
    setSaving(true);
    // The message is kept as a way to make it, so that it follows a change of language.
    TextFunction failure;
    bool saved = false;
    try {
        co_await onSave(values);
        saved = true;
    } catch (...) {
        // Every failure is caught, or the page would stay in its saving state for good.
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcScreens).noquote() << "Saving failed:" << userFacingMessage(error);
        // Worked out when shown, so that it follows a change of language.
        failure = [error] { return userFacingMessage(error, QStringLiteral("Could not save: {reason}")); };
    }
    // If the page is gone, there is nothing left to update.
    if (!self)
        co_return;
    self->setSaving(false);
    // A page closed while its save ran gets neither a second close nor an error text.
    if (!self->isShown())
        co_return;
    if (saved)
        self->closeWith(true);
    else
        self->setErrorText(std::move(failure));
}

void RecordFormModel::setErrorText(TextFunction text)
{
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

void RecordFormModel::setSaving(bool saving)
{
    // Emits only on a real change, so each transition is announced once.
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

namespace {
// Writes the submitted entries into the editor's record (other keys, such as its number,
// stay) and saves it; the record lives as long as the page's save operation.
QCoro::Task<> saveFromRecordEditor(AppController *controller, std::shared_ptr<Record> record, Values values)
{
    for (const auto &[key, value] : values)
        record->set(key, value);
    co_await saveRecord(controller, *record);
}
} // namespace

QCoro::Task<bool> openRecordEditor(QObject *context, AppController *controller, Record record)
{
    Q_UNUSED(context);
    PageHost *host = pageHost();
    if (!host) {
        qCWarning(lcScreens) << "No page host to open the record editor on";
        // Without a host no page opens, and the caller gets false, the same as a page left without
        // saving.
        co_return false;
    }
    const CollectionDefinition &collection = collectionDefinitionOf(controller->definition(), record.collection);
    const bool isNew = recordIsNew(*controller, record);
    // The lambda is called again at each change of language, so "New {what}" or "Edit {what}" is
    // rebuilt with the translated singular label.
    auto title = [isNew, singular = collection.singularLabel] {
        return translate(isNew ? QStringLiteral("New {what}") : QStringLiteral("Edit {what}"),
                         {{QStringLiteral("what"), translateForSentence(singular)}});
    };
    // The record moves into a shared_ptr held by the save lambda, so every save writes into and
    // stores the same record, which lives as long as that lambda.
    auto shared = std::make_shared<Record>(std::move(record));
    auto *page = new RecordFormModel(
        std::move(title), QStringLiteral("Save"), controller, collection.fields, shared->values,
        [controller, shared](Values values) { return saveFromRecordEditor(controller, shared, std::move(values)); },
        host);
    // True only when submit closed the page after a successful save; close gives false.
    const PageResult<bool> closed = page->closed();
    host->pushPage(page);
    co_return co_await closed;
}
