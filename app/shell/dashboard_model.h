#pragma once

// The dashboard: the welcome block while every collection is empty, the figure tiles and
// the definition's lists, all recomputed from the store at every notification of the
// controller. QML only lays out what this holds.

#include "engine/app_controller.h"
#include "model/definitions.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <optional>

class RowListModel;

struct DashboardTile {
    QString label; // translated
    QString value;
    std::optional<Colour> colour;
    bool operator==(const DashboardTile &) const = default;
};

// One list card: the first records and how many more there are.
struct DashboardListCard {
    QString title;     // translated
    QString emptyText; // translated
    QList<Record> shown;
    qsizetype more = 0;
};

inline constexpr qsizetype dashboardListRows = 8;

bool collectionIsEmpty(const RecordStore &store, const CollectionDefinition &collection);
// True when no collection holds a record (a definition without collections included).
bool dashboardShowsWelcome(const AppDefinition &definition, const RecordStore &store);
DashboardListCard buildDashboardListCard(const AppController &controller, const DashboardListDefinition &list);

struct DashboardTileLayout {
    int columns = 2;
    double tileWidth = 0;
};
inline constexpr double dashboardTileGap = 8;
// Above 700 wide 4 columns when the tiles divide by 4, else 3; 2 at 700 and below.
DashboardTileLayout layoutDashboardTiles(int tileCount, double width);

class DashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY contentChanged)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY contentChanged)
    Q_PROPERTY(QString welcomeMessage READ welcomeMessage NOTIFY contentChanged)
    Q_PROPERTY(QString appIcon READ appIcon NOTIFY controllerChanged)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY contentChanged)
    // Tiles: label, value, colour ("" for the theme's text colour).
    Q_PROPERTY(RowListModel *tiles READ tileModel CONSTANT)
    // Lists: title, emptyText, rows (a RowListModel: recordId, collection, title, summary,
    // hasBadge, badgeLabel, badgeColour, rowIcon), more ("" or "and {n} more").
    Q_PROPERTY(RowListModel *lists READ listModel CONSTANT)

public:
    explicit DashboardModel(QObject *parent = nullptr);

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);

    bool showWelcome() const { return m_showWelcome; }
    QString welcomeTitle() const;
    QString welcomeMessage() const;
    QString appIcon() const;
    int tileCount() const { return int(m_tiles.size()); }
    const QList<DashboardTile> &tileList() const { return m_tiles; }
    const QList<DashboardListCard> &listCards() const { return m_lists; }
    RowListModel *tileModel() const { return m_tileModel; }
    RowListModel *listModel() const { return m_listModel; }

    Q_INVOKABLE int columnsFor(double width) const { return layoutDashboardTiles(tileCount(), width).columns; }
    Q_INVOKABLE double tileWidthFor(double width) const { return layoutDashboardTiles(tileCount(), width).tileWidth; }
    Q_INVOKABLE void openRecord(const QString &collection, const QString &id);

    // Computes everything again (also after a change of language); a failing tile or list
    // is logged and left out.
    Q_INVOKABLE void rebuild();

Q_SIGNALS:
    void controllerChanged();
    void contentChanged();

private:
    QPointer<AppController> m_controller;
    bool m_showWelcome = false;
    QList<DashboardTile> m_tiles;
    QList<DashboardListCard> m_lists;
    RowListModel *m_tileModel;
    RowListModel *m_listModel;
    QList<RowListModel *> m_listRows; // by list index, kept so the views stay in place
};
