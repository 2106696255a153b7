/*
 * Builds the home screen's navigation state from the controller's definition: the ordered
 * destination list, the selected index and the width-based layout flags, exposed to QML as variant
 * lists and maps. Labels are translated when the list is built, so the list is rebuilt on each
 * change of controller or translator and on each translator revision. A rebuild that shortens the
 * list past the selection moves it back to the first entry. The storage notice is computed when
 * read; this model only signals when it may have changed.
 */
#include "shell/home_view_model.h"

#include "model/definitions.h"
#include "engine/app_controller.h"
#include "store/load_store.h"
#include "text/translate.h"
#include "ui/translator_bridge.h"

#include <QFile>

// These strings are what the maps' "kind" key holds; a value outside the switch gives an empty
// string.
QString destinationKindName(HomeDestination::Kind kind)
{
    switch (kind) {
    case HomeDestination::Kind::dashboard:
        return QStringLiteral("dashboard");
    case HomeDestination::Kind::collection:
        return QStringLiteral("collection");
    case HomeDestination::Kind::reports:
        return QStringLiteral("reports");
    case HomeDestination::Kind::settings:
        return QStringLiteral("settings");
    }
    return {};
}

std::vector<HomeDestination> homeDestinations(const AppDefinition &definition)
{
    using Kind = HomeDestination::Kind;
    std::vector<HomeDestination> list;
    // Dashboard is always first and Settings always last; collections keep the definition's order.
    // Example: two collections, one hidden from navigation, and no reports give Dashboard, the
    // shown collection, Settings.
    list.push_back({Kind::dashboard, translate(QStringLiteral("Dashboard")), QStringLiteral("dashboard"), {}});
    for (const auto &collection : definition.collections)
        if (collection.showInNavigation)
            list.push_back({Kind::collection, translate(collection.pluralLabel), collection.icon, collection.key});
    if (!definition.reports.empty())
        list.push_back({Kind::reports, translate(QStringLiteral("Reports")), QStringLiteral("insert_chart_outlined"), {}});
    list.push_back({Kind::settings, translate(QStringLiteral("Settings")), QStringLiteral("settings"), {}});
    return list;
}

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent) {}

void HomeViewModel::setController(AppController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    // Only the storage notice follows the controller's change notifications; the destinations are
    // rebuilt here and on translator revisions, not on every store change.
    if (controller)
        connect(controller, &AppController::changed, this, &HomeViewModel::storageNoticeChanged);
    rebuildDestinations();
    Q_EMIT controllerChanged();
    Q_EMIT storageNoticeChanged();
}

void HomeViewModel::setTranslator(TranslatorBridge *bridge)
{
    if (m_translator == bridge)
        return;
    if (m_translator)
        disconnect(m_translator, nullptr, this, nullptr);
    m_translator = bridge;
    // Labels are translated: build them again in the new language.
    if (bridge) {
        // A new translation revision changes the translated labels and possibly the notice's text,
        // so both are refreshed.
        connect(bridge, &TranslatorBridge::revisionChanged, this, &HomeViewModel::rebuildDestinations);
        connect(bridge, &TranslatorBridge::revisionChanged, this, &HomeViewModel::storageNoticeChanged);
    }
    rebuildDestinations();
}

void HomeViewModel::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT layoutChanged();
}

void HomeViewModel::rebuildDestinations()
{
    // Keeps the selected entry as a map, so a change of its label or kind is noticed after the
    // rebuild even when the index stays the same.
    const auto before = selectedDestination();
    m_destinations = m_controller && m_controller->hasDefinition() ? homeDestinations(m_controller->definition())
                                                             : std::vector<HomeDestination>{};
    // Example: with index 4 selected and a rebuild giving 3 destinations, the selection becomes 0.
    if (m_selectedIndex >= int(m_destinations.size()))
        m_selectedIndex = 0;
    Q_EMIT destinationsChanged();
    if (selectedDestination() != before)
        Q_EMIT selectedDestinationChanged();
}

QVariantList HomeViewModel::destinations() const
{
    QVariantList list;
    for (const auto &d : m_destinations)
        list.append(QVariantMap{{QStringLiteral("kind"), destinationKindName(d.kind)},
                                {QStringLiteral("label"), d.label},
                                {QStringLiteral("icon"), d.icon},
                                {QStringLiteral("collectionKey"), d.collectionKey}});
    return list;
}

QVariantMap HomeViewModel::selectedDestination() const
{
    // An empty map stands for no selection, e.g. while the controller has no definition and the
    // list is empty.
    if (m_selectedIndex < 0 || m_selectedIndex >= int(m_destinations.size()))
        return {};
    const auto &d = m_destinations[size_t(m_selectedIndex)];
    return {{QStringLiteral("index"), m_selectedIndex},
            {QStringLiteral("kind"), destinationKindName(d.kind)},
            {QStringLiteral("label"), d.label},
            {QStringLiteral("icon"), d.icon},
            {QStringLiteral("collectionKey"), d.collectionKey}};
}

QString HomeViewModel::title() const
{
    return m_controller && m_controller->hasDefinition() ? m_controller->definition().displayName : QString();
}

QString HomeViewModel::icon() const
{
    return m_controller && m_controller->hasDefinition() ? m_controller->definition().icon : QString();
}

QString HomeViewModel::storageNotice() const
{
    return m_controller ? unreadableDocumentsNotice(*m_controller) : QString();
}

void HomeViewModel::selectDestination(int index)
{
    // An index past the list (or before it) shows the first destination.
    const int next = index >= 0 && index < int(m_destinations.size()) ? index : 0;
    // Selecting the current entry again emits nothing.
    if (next == m_selectedIndex)
        return;
    m_selectedIndex = next;
    Q_EMIT selectedIndexChanged();
    Q_EMIT selectedDestinationChanged();
}

void HomeViewModel::selectDestinationFromDrawer(int index)
{
    // The close request goes out even when the chosen entry is already selected.
    Q_EMIT closeDrawerRequested();
    selectDestination(index);
}
