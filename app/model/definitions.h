#pragma once

// The types of the declarative app definition. Definitions are built once at start-up,
// never changed afterwards and live for the whole process.

#include "model/colour.h"
#include "model/record.h"
#include "model/value.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AppController;
class QObject;
class RecordStore;
struct PrintableDocument;
struct ValueFormatter;

// Name of a Material icon ("directions_car"); the UI maps it onto its icon font.
using Icon = QString;

enum class FieldType { text, multiline, number, money, percent, date, choice, ref, phone, email, toggle };

// "FieldType.text" and so on.
QString fieldTypeText(FieldType t);

struct FieldDefinition {
    QString key;
    QString label;
    FieldType type = FieldType::text;
    bool required = false;
    QStringList options;
    std::optional<QString> refCollection;
    bool showInList = false;
    std::optional<QString> hint;
    std::optional<QString> defaultValue;
};

struct ComputedColumnDefinition {
    QString label;
    std::function<Value(const Record &, const RecordStore &)> compute;
    bool showInList = false;
    bool isMoney = false;
    std::function<std::optional<Colour>(const Record &, const RecordStore &)> colour; // may be empty
};

// A computed table: detail sections, reports and the table card.
struct TableData {
    QStringList headers;
    QList<QList<Value>> rows;
    std::optional<QList<Value>> totalsRow;
    QSet<int> moneyColumns;
};

struct DetailSectionDefinition {
    QString title;
    std::function<TableData(const Record &, const RecordStore &)> build;
};

// What an action handler asks of a form page.
struct ActionFormRequest {
    QString title;
    std::vector<FieldDefinition> fields;
    QString saveLabel;
    Values initialValues;
};

// What an action may ask of the screen that runs it. The screen fills every member from its
// services; an empty member does nothing (no form counts as cancelled).
struct ActionScreen {
    // Opens a form page; completes with the submitted values, or nothing when cancelled.
    std::function<QCoro::Task<std::optional<Values>>(ActionFormRequest)> showForm;
    // Hands a built document to the print flow.
    std::function<QCoro::Task<>(std::shared_ptr<PrintableDocument>)> print;
    // A short notice on the screen while it is shown.
    std::function<void(const QString &)> showNotice;
    // Whether the screen that ran the action is still open.
    std::function<bool()> isOpen;
};

// What an action's run receives.
struct ActionContext {
    QObject *context = nullptr; // the detail screen's UI context
    AppController *controller = nullptr;
    Record record;
    ActionScreen screen;
};

struct ActionDefinition {
    QString label;
    Icon icon;
    std::function<QCoro::Task<>(ActionContext)> run;
    std::function<bool(const Record &, const RecordStore &)> shownWhen; // empty: always shown
};

struct DocumentDefinition {
    QString title;
    std::function<std::shared_ptr<PrintableDocument>(const Record &, const RecordStore &)> build;
};

struct DashboardTileDefinition {
    QString label;
    std::function<QString(const RecordStore &, const ValueFormatter &)> value;
    std::optional<Colour> colour;
};

struct DashboardListDefinition {
    QString title;
    QString emptyText;
    std::function<QList<Record>(const RecordStore &)> records;
};

struct ReportDefinition {
    QString title;
    QString description;
    std::function<TableData(const RecordStore &)> compute;
};

struct BadgeSpec {
    QString label; // English status text, translated when shown
    Colour colour;
    bool operator==(const BadgeSpec &) const = default;
};

struct ReminderMessage {
    QString phoneNumber;
    QString messageText;
    bool operator==(const ReminderMessage &) const = default;
};

struct CollectionDefinition {
    QString key;
    QString pluralLabel;
    QString singularLabel;
    Icon icon;
    std::vector<FieldDefinition> fields;
    std::optional<QString> titleField;
    std::optional<QString> numberPrefix;
    std::vector<ComputedColumnDefinition> computedColumns;
    std::vector<DetailSectionDefinition> detailSections;
    std::vector<ActionDefinition> actions;
    std::vector<DocumentDefinition> documents;
    std::function<std::optional<BadgeSpec>(const Record &, const RecordStore &)> badge;
    bool showInNavigation = true;
    std::optional<QString> parentField;
    bool newestFirst = false;
    std::function<std::optional<ReminderMessage>(const Record &, const RecordStore &, const ValueFormatter &)>
        reminder;
    std::function<std::optional<QString>(const Record &, const RecordStore &)> validate;
};

struct AppDefinition {
    QString id;
    QString displayName;
    QString description;
    Icon icon;
    std::vector<CollectionDefinition> collections;
    std::vector<DashboardTileDefinition> dashboardTiles;
    std::vector<DashboardListDefinition> dashboardLists;
    std::vector<ReportDefinition> reports;
    std::function<void(RecordStore &)> sampleData;
    QString defaultCurrency;
};

// An error whose message (already translated) is shown to the user.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A referring record: its collection's definition and the record.
struct RecordReference {
    const CollectionDefinition *collection = nullptr;
    Record record;
};
