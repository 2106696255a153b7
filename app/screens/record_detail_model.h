#pragma once

#include "model/definitions.h"
#include "screens/page_model.h"
#include "screens/table_card_model.h"
#include "ui/row_list_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <qqmlregistration.h>

#include <optional>


// One label/value block of the detail cards.
struct ValueCell {
    QString label; // translated
    QString value; // "—" when empty
    std::optional<Colour> colour;
    bool operator==(const ValueCell &) const = default;
};

// The child records of one child collection under the shown record.
struct ChildList {
    const CollectionDefinition *collection = nullptr;
    QList<Record> records;
};

// The detail screen of one record, looked up by collection key and id at every rebuild, so
// it always shows the stored record and notices its deletion.
class RecordDetailModel : public PageModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the record screens")
    Q_PROPERTY(bool deleted READ isDeleted NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY contentChanged)
    Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY contentChanged)
    Q_PROPERTY(QString badgeColour READ badgeColour NOTIFY contentChanged)
    Q_PROPERTY(bool hasComputed READ hasComputed NOTIFY contentChanged)
    Q_PROPERTY(bool reminderVisible READ isReminderVisible NOTIFY contentChanged)
    // The lists of the screen, updated by id at every rebuild. Cells: label, value, colour.
    Q_PROPERTY(RowListModel *fieldCells READ fieldCellModel CONSTANT)
    Q_PROPERTY(RowListModel *computedCells READ computedCellModel CONSTANT)
    // Buttons: text, iconName and actionIndex; text and documentIndex.
    Q_PROPERTY(RowListModel *actionButtons READ actionButtonModel CONSTANT)
    Q_PROPERTY(RowListModel *documentButtons READ documentButtonModel CONSTANT)
    // Detail sections: title, card (a TableCardModel).
    Q_PROPERTY(RowListModel *sections READ sectionModel CONSTANT)
    // Child lists: collection, title, addLabel, icon, rows; each row: recordId, collection,
    // title, summary, hasBadge, badgeLabel, badgeColour.
    Q_PROPERTY(RowListModel *childLists READ childListModel CONSTANT)

public:
    RecordDetailModel(AppController *controller, QString collection, QString id, PageHost *host,
                      QObject *parent = nullptr);

    QString pageType() const override;

    const QString &collectionKey() const { return m_collectionKey; }
    const QString &recordId() const { return m_recordId; }
    // The record as found at the last rebuild; nothing once it is gone.
    const std::optional<Record> &record() const { return m_record; }

    bool isDeleted() const { return !m_record; }
    QString title() const { return m_title; }
    QString icon() const;
    bool hasBadge() const { return m_badge.has_value(); }
    QString badgeLabel() const;
    QString badgeColour() const;
    const QList<ValueCell> &fieldCells() const { return m_fieldCells; }
    const QList<ValueCell> &computedCells() const { return m_computedCells; }
    bool hasComputed() const { return !m_computedCells.isEmpty(); }
    // Indexes into the collection's actions of the shown ones.
    const QList<int> &shownActions() const { return m_shownActions; }
    const std::optional<ReminderMessage> &reminder() const { return m_reminder; }
    bool isReminderVisible() const { return m_reminder.has_value(); }
    const QList<ChildList> &childLists() const { return m_childLists; }

    RowListModel *fieldCellModel() const { return m_fieldCellModel; }
    RowListModel *computedCellModel() const { return m_computedCellModel; }
    RowListModel *actionButtonModel() const { return m_actionButtonModel; }
    RowListModel *documentButtonModel() const { return m_documentButtonModel; }
    RowListModel *sectionModel() const { return m_sectionModel; }
    RowListModel *childListModel() const { return m_childListModel; }
    // The rows of one child collection's list; null for a collection that is not a child.
    RowListModel *childRowModel(const QString &childCollection) const { return m_childRowModels.value(childCollection); }

    // The buttons. Each starts its work and reports its own failures.
    Q_INVOKABLE void runAction(int actionIndex);
    Q_INVOKABLE void printDocument(int documentIndex);
    Q_INVOKABLE void openReminder();
    Q_INVOKABLE void addChild(const QString &childCollection);
    Q_INVOKABLE void openChild(const QString &collection, const QString &id);
    Q_INVOKABLE void edit();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void back() { closeWith(false); }

    QCoro::Task<> runRecordAction(int actionIndex);
    QCoro::Task<> printRecordDocument(int documentIndex);
    QCoro::Task<> confirmAndDeleteRecord();

    // Reads the record again; a failure is logged and reported, never thrown.
    void rebuild();

Q_SIGNALS:
    void contentChanged();

private:
    void rebuildContent();
    // Hands the rebuilt contents to the list models; a row whose texts fail still shows.
    void updateLists();
    void showMessage(const QString &text);

    const CollectionDefinition *m_collection;
    QString m_collectionKey;
    QString m_recordId;
    std::optional<Record> m_record;
    QString m_title;
    std::optional<BadgeSpec> m_badge;
    QList<ValueCell> m_fieldCells;
    QList<ValueCell> m_computedCells;
    QList<int> m_shownActions;
    std::optional<ReminderMessage> m_reminder;
    QList<TableCard> m_sections;
    QList<ChildList> m_childLists;

    RowListModel *m_fieldCellModel;
    RowListModel *m_computedCellModel;
    RowListModel *m_actionButtonModel;
    RowListModel *m_documentButtonModel;
    RowListModel *m_sectionModel;
    RowListModel *m_childListModel;
    // By section index and by child collection key, kept while the screen lives so the
    // views of the lists stay in place across rebuilds.
    QList<TableCardModel *> m_sectionCards;
    QHash<QString, RowListModel *> m_childRowModels;
};

bool isActionShown(const ActionDefinition &action, const Record &record, const RecordStore &store);
// The collections whose parent field refers to the given collection, in definition order.
QList<const CollectionDefinition *> childCollectionsOf(const AppDefinition &definition, const QString &collection);
// Children in table order; newest first by number (natural order, no number last) when the
// child collection asks for it.
QList<Record> childListOf(const RecordStore &store, const CollectionDefinition &child, const Record &parent);
// Compares record numbers with their digit runs as numbers: DL-9999 < DL-10000.
bool numberLess(const QString &a, const QString &b);
// The click-to-chat link: the phone's digits as the path, the text percent-encoded.
QByteArray reminderLink(const ReminderMessage &message);
QString phoneDigits(const QString &phone);
// "This also deletes 2 deals, 3 payments and 1 cost." for the records that go with it at
// every depth; empty when none do.
QString deleteConsequenceText(const AppController &controller, const Record &record);
// Opens the detail screen of a record on the page host.
void pushRecordDetailPage(AppController *controller, const QString &collection, const QString &id);
