#pragma once

#include "model/definitions.h"
#include "screens/page_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QVariantList>

#include <optional>

class TableCardModel;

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
    Q_PROPERTY(bool deleted READ isDeleted NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY contentChanged)
    Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY contentChanged)
    Q_PROPERTY(QString badgeColour READ badgeColour NOTIFY contentChanged)
    Q_PROPERTY(QVariantList fieldCells READ fieldCellList NOTIFY contentChanged)
    Q_PROPERTY(bool hasComputed READ hasComputed NOTIFY contentChanged)
    Q_PROPERTY(QVariantList computedCells READ computedCellList NOTIFY contentChanged)
    Q_PROPERTY(QVariantList actionButtons READ actionButtons NOTIFY contentChanged)
    Q_PROPERTY(QVariantList documentButtons READ documentButtons NOTIFY contentChanged)
    Q_PROPERTY(bool reminderVisible READ isReminderVisible NOTIFY contentChanged)
    Q_PROPERTY(QVariantList sections READ sectionList NOTIFY contentChanged)
    Q_PROPERTY(QVariantList childLists READ childListList NOTIFY contentChanged)

public:
    RecordDetailModel(AppController *controller, QString collection, QString id, PageHost *host,
                      QObject *parent = nullptr);

    QUrl pageUrl() const override;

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

    QVariantList fieldCellList() const;
    QVariantList computedCellList() const;
    QVariantList actionButtons() const;
    QVariantList documentButtons() const;
    QVariantList sectionList() const;
    QVariantList childListList() const;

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
    QList<TableCardModel *> m_sections;
    QList<ChildList> m_childLists;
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
