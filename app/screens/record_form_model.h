#pragma once

#include "model/definitions.h"
#include "screens/field_editor.h"
#include "screens/page_model.h"

#include <QCoroTask>
#include <QList>
#include <qqmlregistration.h>

#include <functional>
#include <vector>

// The one form page: an editor per field, validation on Save, and the submitted values map
// handed to the page's save operation. Its texts are made in the current language when read
// and announced again after a change of language.
class RecordFormModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the record screens")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(QList<QObject *> editors READ editorObjects CONSTANT)

public:
    // Receives the submitted map; a refusal is a UserError.
    using SaveFunction = std::function<QCoro::Task<>(Values)>;
    // Makes a text in the current language.
    using TextFunction = std::function<QString()>;

    // title: asked again at every change of language; saveLabel: an English key.
    RecordFormModel(TextFunction title, QString saveLabel, AppController *controller,
                    std::vector<FieldDefinition> fields, const Values &initialValues, SaveFunction onSave,
                    PageHost *host, QObject *parent = nullptr);

    QString pageType() const override;
    bool isFullScreenDialog() const override { return true; }

    QString title() const;
    QString saveLabel() const;
    QString errorText() const;
    bool isSaving() const { return m_saving; }
    QList<QObject *> editorObjects() const;
    const QList<FieldEditor *> &editors() const { return m_editors; }
    FieldEditor *editor(QStringView key) const;

    // The Save button. Ignored while a save runs or once the page has closed.
    Q_INVOKABLE void save();
    // The close button: leaves without saving.
    Q_INVOKABLE void close();

    // Validates every editor, then builds the map and waits for the save operation.
    QCoro::Task<> submit();
    // Shows every editor's message; true when all pass.
    bool validate();
    // One entry per field, in field order.
    Values submittedValues() const;

Q_SIGNALS:
    void errorTextChanged();
    void savingChanged();
    void textsChanged();

private:
    void setErrorText(TextFunction text);
    void setSaving(bool saving);

    TextFunction m_title;
    QString m_saveLabel;
    QList<FieldEditor *> m_editors;
    SaveFunction m_onSave;
    TextFunction m_errorText; // empty when there is no message
    bool m_saving = false;
};

// Opens the record editor for a new record or a copy of a stored one; true when the page
// closed after a successful save.
QCoro::Task<bool> openRecordEditor(QObject *context, AppController *controller, Record record);
