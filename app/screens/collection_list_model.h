#pragma once

// The view model of one collection screen: the shown records as a list model keyed by
// record id. A controller notification updates the rows by id (insert, remove, dataChanged),
// so the search text, the focus and the scroll position of the view survive a save or a sync.

#include "screens/collection_pipeline.h"
#include "screens/search_index.h"
#include "ui/id_list_model.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <qqmlregistration.h>

#include "engine/app_controller.h"

class CollectionListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString collectionKey READ collectionKey WRITE setCollectionKey NOTIFY collectionKeyChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString filterValue READ filterValue NOTIFY filterValueChanged)
    Q_PROPERTY(int storedCount READ storedCount NOTIFY emptyTextsChanged)
    // Texts and choices of the toolbar and the empty state, translated.
    Q_PROPERTY(QString icon READ icon NOTIFY textsChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
    Q_PROPERTY(QString newRecordLabel READ newRecordLabel NOTIFY textsChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY textsChanged)
    Q_PROPERTY(QVariantList filterOptions READ filterOptions NOTIFY textsChanged)
    Q_PROPERTY(int filterIndex READ filterIndex NOTIFY filterValueChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyTextsChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyTextsChanged)
    // Long work started from this screen (an import): its text while it runs, else "".
    Q_PROPERTY(QString busyText READ busyText NOTIFY busyChanged)

public:
    enum Role { RecordIdRole = Qt::UserRole + 1, TitleRole, SummaryRole, HasBadgeRole, BadgeLabelRole, BadgeColourRole };
    Q_ENUM(Role)

    explicit CollectionListModel(QObject *parent = nullptr);

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);
    QString collectionKey() const { return m_collectionKey; }
    void setCollectionKey(const QString &key);

    QString searchText() const { return m_state.searchText; }
    QString filterValue() const { return m_state.filterValue; }
    int storedCount() const;
    QString icon() const;
    QString searchHint() const;
    QString newRecordLabel() const;
    bool hasFilter() const;
    QVariantList filterOptions() const;
    int filterIndex() const;
    QString emptyTitle() const;
    QString emptyMessage() const;

    QStringList recordIds() const;

    QString busyText() const { return m_busyText; }
    void beginBusy(const QString &text, std::function<void()> cancel);
    void endBusy();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void onSearchChanged(const QString &text);
    Q_INVOKABLE void onStatusFilterChanged(const QVariant &value);
    Q_INVOKABLE void onMoreMenuSelected(const QString &value);
    // The "New {what}" button: a new record of this collection in the record editor.
    Q_INVOKABLE void createNewRecord();
    // The screen's Cancel of the work under way.
    Q_INVOKABLE void cancelBusy();
    // A tapped row: the record's detail screen on top of the list.
    Q_INVOKABLE void openRecordDetail(const QString &recordId);
    Q_INVOKABLE QString recordIdAt(int row) const;

Q_SIGNALS:
    void busyChanged();
    void controllerChanged();
    void collectionKeyChanged();
    void searchTextChanged();
    void filterValueChanged();
    void textsChanged();
    void emptyTextsChanged();

private:
    enum class Rebuild { fresh, typed, notified };

    const CollectionDefinition *collection() const;
    QString whatPlural() const;
    void onControllerChanged();
    void onLanguageChanged();
    void rebuild(Rebuild kind);
    // The shown records, as positions in the collection's table with the ids of its records.
    IdRows computeShown(Rebuild kind);
    void refreshShownRows();
    const RecordRowView *rowView(int row) const;
    void forgetRow(const QString &id) override;
    void forgetAllRows() override;
    // The searched texts are made between events, ahead of the first keystroke.
    void startIndexing();
    void indexSlice();

    QPointer<AppController> m_controller;
    QString m_collectionKey;
    QString m_busyText;
    std::function<void()> m_cancelBusy;
    CollectionListState m_state;

    SearchIndex m_searchIndex;
    QTimer m_indexTimer;
    int m_languageRevision = 0;
    // What the current ids were computed from, to skip the next build when nothing changed.
    quint64 m_builtStoreUid = 0;
    quint64 m_builtGeneration = 0;
    QString m_builtQuery;
    QString m_builtFilter;
    bool m_built = false;

    // Rows built for the view, by id; refreshed at every notification so that only the rows
    // whose texts changed are reported.
    mutable QHash<QString, RecordRowView> m_rows;
    mutable bool m_rowsDropped = false;
};
