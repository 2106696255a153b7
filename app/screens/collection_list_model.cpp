#include "screens/collection_list_model.h"

#include "model/async.h"
#include "screens/collection_menu_actions.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "shell/app_controller.h"
#include "text/translate.h"

#include <QColor>
#include <QLoggingCategory>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcList, "tarnwell.screens.list")

// More separate insert/remove ranges than this and the view is better served by a reset
// (a store swap, a restore); a save or a sync touches a handful of rows.
constexpr qsizetype maxChangeRanges = 100;
// Rows kept built for the view; beyond this the cache starts afresh.
constexpr qsizetype maxBuiltRows = 2000;

// Flags the entries of `positions` (>= 0) that form a longest increasing run; the other
// entries are the rows that moved.
std::vector<bool> longestIncreasing(const std::vector<qsizetype> &positions)
{
    std::vector<bool> keep(positions.size(), false);
    std::vector<qsizetype> tailValue;  // smallest tail position of a run of each length
    std::vector<qsizetype> tailIndex;  // index in `positions` of that tail
    std::vector<qsizetype> previous(positions.size(), -1);
    for (qsizetype i = 0; i < qsizetype(positions.size()); ++i) {
        const qsizetype p = positions[i];
        if (p < 0)
            continue;
        const auto at = std::lower_bound(tailValue.begin(), tailValue.end(), p);
        const qsizetype length = at - tailValue.begin();
        previous[i] = length > 0 ? tailIndex[length - 1] : -1;
        if (at == tailValue.end()) {
            tailValue.push_back(p);
            tailIndex.push_back(i);
        } else {
            *at = p;
            tailIndex[length] = i;
        }
    }
    for (qsizetype i = tailIndex.empty() ? -1 : tailIndex.back(); i >= 0; i = previous[i])
        keep[i] = true;
    return keep;
}

template<class F>
void guarded(const char *what, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        qCWarning(lcList) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcList) << what << "failed";
    }
}

// The same for what the user asked for: the failure is shown as well as logged.
template<class F>
void guardedAction(const char *what, F &&f)
{
    try {
        f();
    } catch (const UserError &e) {
        qCWarning(lcList) << what << "failed:" << e.message();
        reportFailure(e.message());
    } catch (const std::exception &e) {
        qCWarning(lcList) << what << "failed:" << e.what();
        reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        qCWarning(lcList) << what << "failed";
        reportFailure(translate(u"unknown error"_s));
    }
}
} // namespace

CollectionListModel::CollectionListModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &CollectionListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CollectionListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &CollectionListModel::countChanged);
    connect(this, &CollectionListModel::countChanged, this, &CollectionListModel::emptyTextsChanged);
}

QObject *CollectionListModel::controller() const
{
    return m_controller.data();
}

void CollectionListModel::setController(QObject *object)
{
    auto *controller = qobject_cast<AppController *>(object);
    if (object && !controller)
        qCWarning(lcList) << "controller is not an AppController:" << object;
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &CollectionListModel::onControllerChanged);
    Q_EMIT controllerChanged();
    guarded("Building the list", [this] { rebuild(Rebuild::fresh); });
}

void CollectionListModel::setCollectionKey(const QString &key)
{
    if (key == m_collectionKey)
        return;
    m_collectionKey = key;
    m_state = {};
    Q_EMIT collectionKeyChanged();
    Q_EMIT searchTextChanged();
    Q_EMIT filterValueChanged();
    guarded("Building the list", [this] { rebuild(Rebuild::fresh); });
}

const CollectionDefinition *CollectionListModel::collection() const
{
    if (!m_controller || !m_controller->definition || !m_controller->store || m_collectionKey.isEmpty())
        return nullptr;
    return findCollection(*m_controller->definition, m_collectionKey);
}

QString CollectionListModel::whatPlural() const
{
    const CollectionDefinition *c = collection();
    return c ? translate(c->pluralLabel).toLower() : QString();
}

int CollectionListModel::storedCount() const
{
    return collection() ? int(storedRecordCount(*m_controller->store, m_collectionKey)) : 0;
}

QString CollectionListModel::icon() const
{
    const CollectionDefinition *c = collection();
    return c ? c->icon : QString();
}

QString CollectionListModel::searchHint() const
{
    return translate(u"Search {what}"_s, {{u"what"_s, whatPlural()}});
}

QString CollectionListModel::newRecordLabel() const
{
    const CollectionDefinition *c = collection();
    const QString what = c ? translate(c->singularLabel).toLower() : QString();
    return translate(u"New {what}"_s, {{u"what"_s, what}});
}

bool CollectionListModel::hasFilter() const
{
    const CollectionDefinition *c = collection();
    return c && filterFieldOf(*c);
}

QVariantList CollectionListModel::filterOptions() const
{
    QVariantList items;
    const CollectionDefinition *c = collection();
    const FieldDefinition *field = c ? filterFieldOf(*c) : nullptr;
    if (!field)
        return items;
    items.append(QVariantMap{{u"value"_s, QString()}, {u"text"_s, translate(u"All"_s)}});
    for (const QString &option : field->options)
        items.append(QVariantMap{{u"value"_s, option}, {u"text"_s, translate(option)}});
    return items;
}

int CollectionListModel::filterIndex() const
{
    const CollectionDefinition *c = collection();
    const FieldDefinition *field = c ? filterFieldOf(*c) : nullptr;
    if (!field || m_state.filterValue.isEmpty())
        return 0;
    const qsizetype at = field->options.indexOf(m_state.filterValue);
    return at < 0 ? 0 : int(at) + 1;
}

QString CollectionListModel::emptyTitle() const
{
    if (storedCount() > 0)
        return translate(u"No matches"_s);
    return translate(u"No {what} yet"_s, {{u"what"_s, whatPlural()}});
}

QString CollectionListModel::emptyMessage() const
{
    if (storedCount() > 0)
        return translate(u"Try another search."_s);
    return translate(u"Add your first one with the New button."_s);
}

int CollectionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    return {{RecordIdRole, "recordId"},     {TitleRole, "title"},           {SummaryRole, "summary"},
            {HasBadgeRole, "hasBadge"},     {BadgeLabelRole, "badgeLabel"}, {BadgeColourRole, "badgeColour"}};
}

const RecordRowView *CollectionListModel::rowView(int row) const
{
    if (row < 0 || row >= m_ids.size() || !collection())
        return nullptr;
    const QString &id = m_ids[row];
    if (const auto it = m_rows.constFind(id); it != m_rows.cend())
        return &*it;
    const Table *table = m_controller->store->findTable(m_collectionKey);
    const Record *record = table ? table->find(id) : nullptr;
    if (!record)
        return nullptr;
    if (m_rows.size() >= maxBuiltRows) {
        m_rows.clear();
        m_rowsDropped = true;
    }
    return &*m_rows.insert(id, recordRowView(*m_controller->definition, *m_controller->store, *record));
}

QVariant CollectionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == RecordIdRole)
        return m_ids[index.row()];
    const RecordRowView *row = nullptr;
    guarded("Building a row", [&] { row = rowView(index.row()); });
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row->title;
    case SummaryRole:
        return row->summary;
    case HasBadgeRole:
        return row->badge.has_value();
    case BadgeLabelRole:
        return row->badge ? translate(row->badge->label) : QString();
    case BadgeColourRole:
        return row->badge ? QColor::fromRgba(row->badge->colour.argb) : QColor();
    default:
        return {};
    }
}

QString CollectionListModel::recordIdAt(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids[row] : QString();
}

void CollectionListModel::onSearchChanged(const QString &text)
{
    if (text == m_state.searchText)
        return;
    m_state.searchText = text;
    Q_EMIT searchTextChanged();
    guarded("Searching", [this] { rebuild(Rebuild::typed); });
}

void CollectionListModel::onStatusFilterChanged(const QVariant &value)
{
    const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
    if (text == m_state.filterValue)
        return;
    m_state.filterValue = text;
    Q_EMIT filterValueChanged();
    guarded("Filtering", [this] { rebuild(Rebuild::typed); });
}

void CollectionListModel::onMoreMenuSelected(const QString &value)
{
    if (!m_controller)
        return;
    const CollectionMenuAction action = collectionMenuActionOf(value);
    const CollectionMenuHook &hook = action == CollectionMenuAction::importFile  ? importCollectionHook()
                                     : action == CollectionMenuAction::exportCsv ? exportCollectionHook()
                                                                                 : CollectionMenuHook();
    if (!hook)
        return;
    guardedAction("Starting the menu action", [&] {
        detach(hook(this, m_controller.data(), m_collectionKey),
               action == CollectionMenuAction::importFile ? u"Import"_s : u"Export"_s);
    });
}

void CollectionListModel::createNewRecord()
{
    const CollectionDefinition *c = m_controller ? collection() : nullptr;
    if (!c)
        return;
    guardedAction("Opening the record editor", [&] {
        Record record = newRecord(*m_controller, *c);
        // The list shows the new record when the controller notifies after the save.
        auto open = [](QObject *context, AppController *controller, Record r) -> QCoro::Task<> {
            co_await openRecordEditor(context, controller, std::move(r));
        };
        detach(open(this, m_controller.data(), std::move(record)), u"New record"_s);
    });
}

void CollectionListModel::openRecordDetail(const QString &recordId)
{
    if (!m_controller || recordId.isEmpty())
        return;
    guardedAction("Opening the record", [&] { pushRecordDetailPage(m_controller.data(), m_collectionKey, recordId); });
}

void CollectionListModel::onControllerChanged()
{
    guarded("Updating the list", [this] { rebuild(Rebuild::notified); });
}

QStringList CollectionListModel::computeIds(Rebuild kind)
{
    const CollectionDefinition *c = collection();
    if (!c)
        return {};
    const AppDefinition &definition = *m_controller->definition;
    const RecordStore &store = *m_controller->store;
    const QString query = m_state.searchText.toLower();
    const bool storeUnchanged = m_built && m_builtStore == &store && m_builtGeneration == store.generation();
    const bool stateUnchanged = m_builtFilter == m_state.filterValue && m_builtQuery == query;

    if (kind == Rebuild::notified && storeUnchanged) {
        // Searched texts are translated: a notification that changed no record may be a
        // change of language.
        m_searchIndex.clear();
        if (stateUnchanged && query.isEmpty())
            return m_ids;
    }
    if (!query.isEmpty() && SearchIndex::canSearch(query)) {
        if (!m_searchIndex.isCurrent(store))
            m_searchIndex.update(definition, store, *c);
        return m_searchIndex.shownRecordIds(store, *c, m_state);
    }
    return shownRecordIds(definition, store, *c, m_state);
}

void CollectionListModel::rebuild(Rebuild kind)
{
    const bool storeChanged = !m_controller || !m_controller->store || m_builtStore != m_controller->store.get()
                              || m_builtGeneration != m_controller->store->generation();
    if (kind == Rebuild::fresh) {
        m_searchIndex.clear();
        // Computed before the reset begins: a throw inside it would leave the views in a
        // reset that never ends.
        QStringList ids = computeIds(kind);
        beginResetModel();
        m_rows.clear();
        m_rowsDropped = false;
        m_ids = std::move(ids);
        endResetModel();
    } else {
        applyIds(computeIds(kind));
        if (kind == Rebuild::notified || storeChanged)
            refreshShownRows();
    }
    const RecordStore *store = m_controller && m_controller->store ? m_controller->store.get() : nullptr;
    m_builtStore = store;
    m_builtGeneration = store ? store->generation() : 0;
    m_builtQuery = m_state.searchText.toLower();
    m_builtFilter = m_state.filterValue;
    m_built = collection() != nullptr;
    // Labels and choices change only with the collection or the language, never while typing.
    if (kind != Rebuild::typed)
        Q_EMIT textsChanged();
    Q_EMIT emptyTextsChanged();
}

void CollectionListModel::applyIds(const QStringList &next)
{
    if (next == m_ids)
        return;

    QHash<QString, qsizetype> positionInNext;
    positionInNext.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        positionInNext.insert(next[i], i);
    std::vector<qsizetype> positions(m_ids.size());
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        positions[i] = positionInNext.value(m_ids[i], -1);
    // Rows that stay in order are kept; the others (gone or moved) are removed and inserted.
    const std::vector<bool> keep = longestIncreasing(positions);
    std::vector<bool> keptInNext(next.size(), false);
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        if (keep[i])
            keptInNext[positions[i]] = true;
    }
    qsizetype ranges = 0;
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        ranges += !keep[i] && (i == 0 || keep[i - 1]);
    for (qsizetype i = 0; i < next.size(); ++i)
        ranges += !keptInNext[i] && (i == 0 || keptInNext[i - 1]);
    if (ranges > maxChangeRanges) {
        beginResetModel();
        m_ids = next;
        m_rows.clear();
        m_rowsDropped = false;
        endResetModel();
        return;
    }

    for (qsizetype i = m_ids.size(); i > 0;) {
        if (keep[i - 1]) {
            --i;
            continue;
        }
        const qsizetype last = i - 1;
        while (i > 0 && !keep[i - 1])
            --i;
        beginRemoveRows({}, int(i), int(last));
        for (qsizetype r = i; r <= last; ++r)
            m_rows.remove(m_ids[r]);
        m_ids.remove(i, last - i + 1);
        endRemoveRows();
    }

    // The kept rows are now in the order of `next`; insert the runs between them.
    for (qsizetype i = 0; i < next.size();) {
        if (i < m_ids.size() && m_ids[i] == next[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < next.size() && !(i < m_ids.size() && next[end] == m_ids[i]))
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        QStringList merged = m_ids.mid(0, i);
        merged.append(next.mid(i, end - i));
        merged.append(m_ids.mid(i));
        m_ids = std::move(merged);
        endInsertRows();
        i = end;
    }
    Q_ASSERT(m_ids == next);
}

void CollectionListModel::refreshShownRows()
{
    if (m_ids.isEmpty()) {
        m_rows.clear();
        m_rowsDropped = false;
        return;
    }
    if (m_rowsDropped) {
        m_rows.clear();
        m_rowsDropped = false;
        Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
        return;
    }
    if (m_rows.isEmpty() || !collection())
        return;
    const AppDefinition &definition = *m_controller->definition;
    const RecordStore &store = *m_controller->store;
    const Table *table = store.findTable(m_collectionKey);
    QSet<QString> changed;
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        const Record *record = table ? table->find(it.key()) : nullptr;
        if (!record)
            continue;
        RecordRowView fresh = recordRowView(definition, store, *record);
        if (!(fresh == it.value())) {
            it.value() = std::move(fresh);
            changed.insert(it.key());
        }
    }
    if (changed.isEmpty())
        return;
    qsizetype firstChanged = -1;
    for (qsizetype i = 0; i <= m_ids.size(); ++i) {
        const bool rowChanged = i < m_ids.size() && changed.contains(m_ids[i]);
        if (rowChanged && firstChanged < 0)
            firstChanged = i;
        if (!rowChanged && firstChanged >= 0) {
            Q_EMIT dataChanged(index(int(firstChanged)), index(int(i) - 1));
            firstChanged = -1;
        }
    }
}
