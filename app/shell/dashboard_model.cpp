/*
 * Turns the controller's definition and store into the dashboard's content: whether the welcome
 * block shows, the figure tiles, and the list cards, each flattened into RowListModel rows for
 * QML. setController connects rebuild to the controller's changed signal, so each notification
 * recomputes everything from the store, and rebuild does nothing until the controller has a
 * definition. The per-list row models are kept by index across rebuilds, so views bound to them
 * keep the same objects. The tile layout is a pure function of the tile count and the width.
 */
#include "shell/dashboard_model.h"

#include "engine/app_controller.h"
#include "model/async.h"
#include "model/logging.h"
#include "screens/collection_pipeline.h"
#include "screens/record_detail_model.h"
#include "text/translate.h"
#include "text/value_formatter.h"
#include "ui/row_list_model.h"

#include <exception>

using namespace Qt::StringLiterals;

bool collectionIsEmpty(const RecordStore &store, const CollectionDefinition &collection)
{
    // A collection whose table the store has not created yet counts as empty, the same as a table
    // without rows.
    const Table *table = store.findTable(collection.key);
    return !table || table->isEmpty();
}

bool dashboardShowsWelcome(const AppDefinition &definition, const RecordStore &store)
{
    // Stops at the first collection that holds a record; with no collections the loop never runs
    // and the result is true.
    for (const CollectionDefinition &collection : definition.collections)
        if (!collectionIsEmpty(store, collection))
            return false;
    return true;
}

DashboardListCard buildDashboardListCard(const AppController &controller, const DashboardListDefinition &list)
{
    // The card starts with every record the list's function returns and more at zero; the title
    // and empty text are translated now.
    DashboardListCard card{translate(list.title), translate(list.emptyText), list.records(controller.store()), 0};
    // Example: 11 records with dashboardListRows at 8 give more 3 and keep the first 8; exactly 8
    // records leave more at 0.
    if (card.shown.size() > dashboardListRows) {
        card.more = card.shown.size() - dashboardListRows;
        card.shown.resize(dashboardListRows);
    }
    return card;
}

DashboardTileLayout layoutDashboardTiles(int tileCount, double width)
{
    DashboardTileLayout layout;
    // Example: 8 tiles at width 800 give 4 columns, 6 tiles at 800 give 3, and any count at width
    // 700 gives 2.
    layout.columns = width > 700 ? (tileCount % 4 == 0 ? 4 : 3) : 2;
    // The width left after the gaps between columns is shared equally: 800 wide with 4 columns
    // gives (800 − 8·3)/4 = 194. The clamp keeps narrow widths from giving a negative tile width.
    layout.tileWidth = std::max(0.0, (width - dashboardTileGap * (layout.columns - 1)) / layout.columns);
    return layout;
}

DashboardModel::DashboardModel(QObject *parent)
    : QObject(parent), m_tileModel(new RowListModel({"label", "value", "colour"}, this)),
      m_listModel(new RowListModel({"title", "emptyText", "rows", "more"}, this))
{
}

void DashboardModel::setController(AppController *controller)
{
    // Setting the same controller again returns early, so its changed signal is never connected
    // twice.
    if (m_controller == controller)
        return;
    // Drops every connection from the old controller to this model, so it no longer triggers
    // rebuilds.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller)
        connect(controller, &AppController::changed, this, &DashboardModel::rebuild);
    Q_EMIT controllerChanged();
    // Builds the content at once rather than waiting for the new controller's first change
    // notification.
    rebuild();
}

QString DashboardModel::welcomeTitle() const
{
    if (!m_controller)
        return {};
    return translate(u"Welcome to {name}"_s, {{u"name"_s, m_controller->definition().displayName}});
}

QString DashboardModel::welcomeMessage() const
{
    return m_controller ? translate(m_controller->definition().description) : QString();
}

QString DashboardModel::appIcon() const
{
    return m_controller ? m_controller->definition().icon : QString();
}

void DashboardModel::openRecord(const QString &collection, const QString &id)
{
    if (m_controller)
        pushRecordDetailPage(m_controller, collection, id);
}

void DashboardModel::rebuild()
{
    // With no controller, or no definition yet, the previous content stays and contentChanged is
    // not emitted.
    if (!m_controller || !m_controller->hasDefinition())
        return;
    const AppController &c = *m_controller;
    const AppDefinition &definition = c.definition();
    m_showWelcome = dashboardShowsWelcome(definition, c.store());

    // The definition's functions are expected not to fail; one that does costs its own
    // tile or list, never the screen.
    const ValueFormatter formatter = formatterOf(c);
    m_tiles.clear();
    for (const DashboardTileDefinition &tile : definition.dashboardTiles) {
        // A tile whose value function throws is logged and skipped, so the tiles after it move up
        // one index.
        try {
            m_tiles.append({translate(tile.label), tile.value(c.store(), formatter), tile.colour});
        } catch (...) {
            qCWarning(lcShell).noquote() << "Dashboard tile failed:" << tile.label
                                         << userFacingMessage(std::current_exception());
        }
    }
    m_lists.clear();
    QList<RowListModel::Row> lists;
    for (qsizetype i = 0; i < qsizetype(definition.dashboardLists.size()); ++i) {
        const DashboardListDefinition &list = definition.dashboardLists[size_t(i)];
        DashboardListCard card;
        try {
            card = buildDashboardListCard(c, list);
        } catch (...) {
            qCWarning(lcShell).noquote() << "Dashboard list failed:" << list.title
                                         << userFacingMessage(std::current_exception());
            // A failing list still gets a card with its title and empty text but no records, so
            // list positions and row-model indices stay aligned with the definition.
            card = {translate(list.title), translate(list.emptyText), {}, 0};
        }
        // Row models are only ever added, so list i keeps the same RowListModel object across
        // rebuilds.
        while (m_listRows.size() <= i)
            m_listRows.append(new RowListModel({"recordId", "collection", "title", "summary", "hasBadge", "badgeLabel",
                                                "badgeColour", "rowIcon"},
                                               this));
        QList<RowListModel::Row> rows;
        for (const Record &r : std::as_const(card.shown)) {
            const RecordRowView view = recordRowView(definition, c.store(), r);
            const CollectionDefinition *coll = findCollection(definition, r.collection);
            // The row key joins collection and id, e.g. collection "items" and id "7" give
            // "items/7", keeping keys distinct when a list mixes collections.
            rows.append({r.collection + u'/' + r.id,
                         {r.id, r.collection, view.title, view.summary, view.badge.has_value(),
                          view.badge ? translate(view.badge->label) : QString(),
                          view.badge ? view.badge->colour.name() : QString(), coll ? coll->icon : QString()}});
        }
        m_listRows[i]->setRows(rows);
        const QString more =
            card.more > 0 ? translate(u"and {n} more"_s, {{u"n"_s, QString::number(card.more)}}) : QString();
        lists.append({QString::number(i),
                      {card.title, card.emptyText, QVariant::fromValue<QObject *>(m_listRows[i]), more}});
        m_lists.append(std::move(card));
    }

    QList<RowListModel::Row> tiles;
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const DashboardTile &t = m_tiles.at(i);
        tiles.append({QString::number(i), {t.label, t.value, t.colour ? t.colour->name() : QString()}});
    }
    // Both models get their rows before contentChanged, so handlers of that signal already see the
    // new rows.
    m_tileModel->setRows(tiles);
    m_listModel->setRows(lists);
    Q_EMIT contentChanged();
}
