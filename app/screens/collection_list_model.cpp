#include "screens/collection_list_model.h"

#include "model/async.h"
#include "screens/collection_menu_actions.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "screens/screen_services.h"
#include "engine/app_controller.h"
#include "text/language.h"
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
// How long one slice of making the searched texts may hold the event loop.
constexpr int indexSliceMs = 4;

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
    } catch (...) {
        const QString message = userFacingMessage(std::current_exception());
        qCWarning(lcList) << what << "failed:" << message;
        reportFailure(message);
    }
}
} // namespace

CollectionListModel::CollectionListModel(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &CollectionListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CollectionListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &CollectionListModel::countChanged);
    connect(this, &CollectionListModel::countChanged, this, &CollectionListModel::emptyTextsChanged);
    m_indexTimer.setSingleShot(true);
    m_indexTimer.setInterval(0);
    connect(&m_indexTimer, &QTimer::timeout, this, &CollectionListModel::indexSlice);
    m_languageRevision = LanguageState::instance().revision();
    connect(&LanguageState::instance(), &LanguageState::changed, this, &CollectionListModel::onLanguageChanged);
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
    return parent.isValid() ? 0 : int(m_positions.size());
}

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    return {{RecordIdRole, "recordId"},     {TitleRole, "title"},           {SummaryRole, "summary"},
            {HasBadgeRole, "hasBadge"},     {BadgeLabelRole, "badgeLabel"}, {BadgeColourRole, "badgeColour"}};
}

const RecordRowView *CollectionListModel::rowView(int row) const
{
    if (row < 0 || row >= m_positions.size() || !collection())
        return nullptr;
    const QString &id = idAt(row);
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
        return idAt(index.row());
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
    return row >= 0 && row < m_positions.size() ? idAt(row) : QString();
}

QStringList CollectionListModel::recordIds() const
{
    QStringList ids;
    ids.reserve(m_positions.size());
    for (qsizetype row = 0; row < m_positions.size(); ++row)
        ids.append(idAt(row));
    return ids;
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
    const CollectionMenuHook &hook = action == CollectionMenuAction::importFile  ? screenServices().importCollection
                                     : action == CollectionMenuAction::exportCsv ? screenServices().exportCollection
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

void CollectionListModel::onLanguageChanged()
{
    const int revision = LanguageState::instance().revision();
    if (revision == m_languageRevision)
        return;
    m_languageRevision = revision;
    // The searched texts and the built rows hold translated texts.
    m_searchIndex.clear();
    guarded("Updating the list", [this] { rebuild(Rebuild::notified); });
    // The filter box given new option texts falls back to its first option: show the chosen
    // one again.
    Q_EMIT filterValueChanged();
}

CollectionListModel::Shown CollectionListModel::computeShown(Rebuild kind)
{
    const CollectionDefinition *c = collection();
    if (!c)
        return {};
    const AppDefinition &definition = *m_controller->definition;
    const RecordStore &store = *m_controller->store;
    const QString query = m_state.searchText.toLower();
    const bool storeUnchanged = m_built && m_builtStoreUid == store.uid() && m_builtGeneration == store.generation();
    const bool stateUnchanged = m_builtFilter == m_state.filterValue && m_builtQuery == query;

    if (kind == Rebuild::notified && storeUnchanged) {
        // Searched texts are translated: a notification that changed no record may be a
        // change of language.
        m_searchIndex.clear();
        if (stateUnchanged && query.isEmpty())
            return {m_tableIds, m_positions};
    }
    m_searchIndex.sync(definition, store, *c);
    QList<qsizetype> positions = !query.isEmpty() && SearchIndex::canSearch(query)
                                     ? m_searchIndex.shownPositions(definition, store, *c, m_state)
                                     : shownRecordPositions(definition, store, *c, m_state);
    return {m_searchIndex.ids(), std::move(positions)};
}

void CollectionListModel::rebuild(Rebuild kind)
{
    const RecordStore *store = m_controller && m_controller->store ? m_controller->store.get() : nullptr;
    const bool storeChanged = !store || m_builtStoreUid != store->uid() || m_builtGeneration != store->generation();
    if (kind == Rebuild::fresh) {
        m_searchIndex.clear();
        // Computed before the reset begins: a throw inside it would leave the views in a
        // reset that never ends.
        Shown shown = computeShown(kind);
        beginResetModel();
        m_rows.clear();
        m_rowsDropped = false;
        m_tableIds = std::move(shown.tableIds);
        m_positions = std::move(shown.positions);
        endResetModel();
    } else {
        // The rows shown now and those to show then are positions in one table when the
        // store did not change in between.
        applyShown(computeShown(kind), m_built && !storeChanged);
        if (kind == Rebuild::notified || storeChanged)
            refreshShownRows();
    }
    m_builtStoreUid = store ? store->uid() : 0;
    m_builtGeneration = store ? store->generation() : 0;
    m_builtQuery = m_state.searchText.toLower();
    m_builtFilter = m_state.filterValue;
    m_built = collection() != nullptr;
    if (kind != Rebuild::typed)
        startIndexing();
    // Labels and choices change only with the collection or the language, never while typing.
    if (kind != Rebuild::typed)
        Q_EMIT textsChanged();
    Q_EMIT emptyTextsChanged();
}

void CollectionListModel::startIndexing()
{
    if (collection() && !m_indexTimer.isActive())
        m_indexTimer.start();
}

void CollectionListModel::indexSlice()
{
    bool more = false;
    guarded("Preparing the search", [this, &more] {
        const CollectionDefinition *c = collection();
        more = c && !m_searchIndex.build(*m_controller->definition, *m_controller->store, *c,
                                         QDeadlineTimer(indexSliceMs));
    });
    if (more)
        m_indexTimer.start();
}

void CollectionListModel::applyShown(Shown next, bool sameTable)
{
    const qsizetype was = m_positions.size();
    const qsizetype is = next.positions.size();
    const auto nextIdAt = [&](qsizetype row) -> const QString & { return next.tableIds[next.positions[row]]; };
    if (sameTable ? next.positions == m_positions
                  : was == is && std::equal(m_positions.cbegin(), m_positions.cend(), next.positions.cbegin(),
                                            [&](qsizetype a, qsizetype b) {
                                                return m_tableIds[a] == next.tableIds[b];
                                            })) {
        m_tableIds = std::move(next.tableIds);
        m_positions = std::move(next.positions);
        return;
    }

    // Rows that stay in order are kept; the others (gone or moved) are removed and inserted.
    std::vector<bool> keep(was, false);
    std::vector<bool> keptInNext(is, false);
    if (sameTable) {
        // Both lists follow the table's order (or its reverse), so the kept rows are the
        // ones they share.
        const CollectionDefinition *c = collection();
        const bool reversed = c && c->newestFirst;
        for (qsizetype a = 0, b = 0; a < was && b < is;) {
            const qsizetype p = m_positions[a];
            const qsizetype q = next.positions[b];
            if (p == q) {
                keep[a++] = true;
                keptInNext[b++] = true;
            } else if (reversed ? p > q : p < q) {
                ++a;
            } else {
                ++b;
            }
        }
    } else {
        QHash<QString, qsizetype> rowInNext;
        rowInNext.reserve(is);
        for (qsizetype i = 0; i < is; ++i)
            rowInNext.insert(nextIdAt(i), i);
        std::vector<qsizetype> rows(was);
        for (qsizetype i = 0; i < was; ++i)
            rows[i] = rowInNext.value(idAt(i), -1);
        keep = longestIncreasing(rows);
        for (qsizetype i = 0; i < was; ++i) {
            if (keep[i])
                keptInNext[rows[i]] = true;
        }
    }
    qsizetype ranges = 0;
    for (qsizetype i = 0; i < was; ++i)
        ranges += !keep[i] && (i == 0 || keep[i - 1]);
    for (qsizetype i = 0; i < is; ++i)
        ranges += !keptInNext[i] && (i == 0 || keptInNext[i - 1]);
    if (ranges > maxChangeRanges) {
        beginResetModel();
        m_tableIds = std::move(next.tableIds);
        m_positions = std::move(next.positions);
        // Built rows stay right while the store is the same.
        if (!sameTable) {
            m_rows.clear();
            m_rowsDropped = false;
        }
        endResetModel();
        return;
    }

    for (qsizetype i = was; i > 0;) {
        if (keep[i - 1]) {
            --i;
            continue;
        }
        const qsizetype last = i - 1;
        while (i > 0 && !keep[i - 1])
            --i;
        beginRemoveRows({}, int(i), int(last));
        for (qsizetype r = i; r <= last && !m_rows.isEmpty(); ++r)
            m_rows.remove(idAt(r));
        m_positions.remove(i, last - i + 1);
        endRemoveRows();
    }

    // The kept rows are now those of `next` in its order: they take its positions, then the
    // runs between them are inserted.
    for (qsizetype i = 0, k = 0; i < is; ++i) {
        if (keptInNext[i])
            m_positions[k++] = next.positions[i];
    }
    m_tableIds = next.tableIds;
    for (qsizetype i = 0; i < is;) {
        if (keptInNext[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < is && !keptInNext[end])
            ++end;
        beginInsertRows({}, int(i), int(end - 1));
        m_positions.insert(i, end - i, 0);
        std::copy(next.positions.cbegin() + i, next.positions.cbegin() + end, m_positions.begin() + i);
        endInsertRows();
        i = end;
    }
    Q_ASSERT(m_positions == next.positions);
}

void CollectionListModel::refreshShownRows()
{
    if (m_positions.isEmpty()) {
        m_rows.clear();
        m_rowsDropped = false;
        return;
    }
    if (m_rowsDropped) {
        m_rows.clear();
        m_rowsDropped = false;
        Q_EMIT dataChanged(index(0), index(int(m_positions.size()) - 1));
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
    for (qsizetype i = 0; i <= m_positions.size(); ++i) {
        const bool rowChanged = i < m_positions.size() && changed.contains(idAt(i));
        if (rowChanged && firstChanged < 0)
            firstChanged = i;
        if (!rowChanged && firstChanged >= 0) {
            Q_EMIT dataChanged(index(int(firstChanged)), index(int(i) - 1));
            firstChanged = -1;
        }
    }
}
