/*
 * Feeds QML a searchable, filterable list of one collection's records. Setting the controller or
 * the collection key rebuilds from scratch, search and filter edits rebuild as typed, and
 * controller notifications and language changes rebuild as notified. computeShown picks record
 * positions through the search index or a plain filter. rebuild applies those positions and
 * records the store uid, generation, query and filter it built for, so later calls can tell what
 * changed. Row views are built lazily in data() and cached up to a cap, while search texts are
 * made in the background or in short timer slices.
 */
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

#include <exception>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcList, "tarnwell.screens.list")

// Rows kept built for the view; beyond this the cache starts afresh.
constexpr qsizetype maxBuiltRows = 2000;
// How long one slice of making the searched texts may hold the event loop.
constexpr int indexSliceMs = 4;

// Runs f and logs any exception instead of letting it escape, so a failure in a slot or in data()
// leaves the model usable; nothing is shown to the user.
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

CollectionListModel::CollectionListModel(QObject *parent) : IdListModel(parent)
{
    // The empty title and message depend on the count, so each count change asks QML to read them
    // again.
    connect(this, &CollectionListModel::countChanged, this, &CollectionListModel::emptyTextsChanged);
    m_indexTimer.setSingleShot(true);
    // A zero interval runs each slice at the next turn of the event loop, after pending events,
    // and indexSlice restarts the timer while work remains.
    m_indexTimer.setInterval(0);
    connect(&m_indexTimer, &QTimer::timeout, this, &CollectionListModel::indexSlice);
    // Kept so onLanguageChanged can ignore a notice whose revision is the one already shown.
    m_languageRevision = LanguageState::instance().revision();
    connect(&LanguageState::instance(), &LanguageState::changed, this, &CollectionListModel::onLanguageChanged);
}

void CollectionListModel::setController(AppController *controller)
{
    if (controller == m_controller)
        return;
    // Drops every connection from the old controller to this model, so its change notices stop
    // arriving.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &CollectionListModel::onControllerChanged);
    Q_EMIT controllerChanged();
    // Rebuilt even when the new controller is null, which leaves the list empty.
    guarded("Building the list", [this] { rebuild(Rebuild::fresh); });
}

void CollectionListModel::setCollectionKey(const QString &key)
{
    if (key == m_collectionKey)
        return;
    m_collectionKey = key;
    // Search text and filter are reset with the collection, hence the two signals that follow.
    m_state = {};
    Q_EMIT collectionKeyChanged();
    Q_EMIT searchTextChanged();
    Q_EMIT filterValueChanged();
    guarded("Building the list", [this] { rebuild(Rebuild::fresh); });
}

const CollectionDefinition *CollectionListModel::collection() const
{
    // Null while any piece is missing; the getters below then give empty texts, no filter and a
    // count of zero.
    if (!m_controller || !m_controller->hasDefinition() || m_collectionKey.isEmpty())
        return nullptr;
    return findCollection(m_controller->definition(), m_collectionKey);
}

QString CollectionListModel::whatPlural() const
{
    const CollectionDefinition *c = collection();
    return c ? translateForSentence(c->pluralLabel) : QString();
}

int CollectionListModel::storedCount() const
{
    return collection() ? int(storedRecordCount(m_controller->store(), m_collectionKey)) : 0;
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
    const QString what = c ? translateForSentence(c->singularLabel) : QString();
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
    // The All entry with an empty value comes first, so the field's option i sits at index i + 1
    // here.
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
    // For example, options Open and Done with filter Done: indexOf gives 1, so the index is 2. An
    // unknown value gives 0, the All entry.
    const qsizetype at = field->options.indexOf(m_state.filterValue);
    return at < 0 ? 0 : int(at) + 1;
}

QString CollectionListModel::emptyTitle() const
{
    // Records exist, so the list is empty only because of the search or the filter.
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

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    return {{RecordIdRole, "recordId"},     {TitleRole, "title"},           {SummaryRole, "summary"},
            {HasBadgeRole, "hasBadge"},     {BadgeLabelRole, "badgeLabel"}, {BadgeColourRole, "badgeColour"}};
}

const RecordRowView *CollectionListModel::rowView(int row) const
{
    if (row < 0 || row >= count() || !collection())
        return nullptr;
    const QString &id = idAt(row);
    // data() uses the returned pointer at once, before any other row is built.
    if (const auto it = m_rows.constFind(id); it != m_rows.cend())
        return &*it;
    const Table *table = m_controller->store().findTable(m_collectionKey);
    const Record *record = table ? table->find(id) : nullptr;
    if (!record)
        return nullptr;
    // At 2000 cached rows the cache is emptied rather than trimmed, and m_rowsDropped tells
    // refreshShownRows that every row must be built anew.
    if (m_rows.size() >= maxBuiltRows) {
        m_rows.clear();
        m_rowsDropped = true;
    }
    return &*m_rows.insert(id, recordRowView(m_controller->definition(), m_controller->store(), *record));
}

QVariant CollectionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The id comes straight from the id list, without building a row view.
    if (role == RecordIdRole)
        return idAt(index.row());
    const RecordRowView *row = nullptr;
    // A failure while building the row is logged and yields an empty value for this role.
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
    return idOfRow(row);
}

QStringList CollectionListModel::recordIds() const
{
    return ids();
}

void CollectionListModel::onSearchChanged(const QString &text)
{
    // Same text: nothing to rebuild.
    if (text == m_state.searchText)
        return;
    m_state.searchText = text;
    Q_EMIT searchTextChanged();
    guarded("Searching", [this] { rebuild(Rebuild::typed); });
}

void CollectionListModel::onStatusFilterChanged(const QVariant &value)
{
    // An invalid or null value clears the filter, the same as choosing All.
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
    // Only the import and export menu values map to a hook; any other value, or a hook that is not
    // set, does nothing.
    const CollectionMenuHook &hook = action == CollectionMenuAction::importFile  ? screenServices().importCollection
                                     : action == CollectionMenuAction::exportCsv ? screenServices().exportCollection
                                                                                 : CollectionMenuHook();
    if (!hook)
        return;
    // guardedAction shows failures from starting the task, such as a hook that throws; the name
    // given to detach labels the running task.
    guardedAction("Starting the menu action", [&] {
        detach(hook(this, m_controller.data(), m_collectionKey),
               action == CollectionMenuAction::importFile ? u"Import"_s : u"Export"_s);
    });
}

void CollectionListModel::beginBusy(const QString &text, std::function<void()> cancel)
{
    m_busyText = text;
    m_cancelBusy = std::move(cancel);
    Q_EMIT busyChanged();
}

void CollectionListModel::endBusy()
{
    m_busyText.clear();
    m_cancelBusy = nullptr;
    Q_EMIT busyChanged();
}

void CollectionListModel::cancelBusy()
{
    // Does nothing when no busy state has a cancel callback.
    if (m_cancelBusy)
        m_cancelBusy();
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
        // Detached so the editor runs on after this method returns.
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
    // The revision check keeps repeated language notices from rebuilding twice.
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

IdListModel::IdRows CollectionListModel::computeShown(Rebuild kind)
{
    const CollectionDefinition *c = collection();
    if (!c)
        return {};
    const AppDefinition &definition = m_controller->definition();
    const RecordStore &store = m_controller->store();
    const QString query = m_state.searchText.toLower();
    // True only after a previous build of the same store object, by uid, at the same generation.
    const bool storeUnchanged = m_built && m_builtStoreUid == store.uid() && m_builtGeneration == store.generation();
    const bool stateUnchanged = m_builtFilter == m_state.filterValue && m_builtQuery == query;

    // A notice with no store change only clears the index. When the query and filter are also
    // unchanged and the query is empty, the current rows stand as they are.
    if (kind == Rebuild::notified && storeUnchanged) {
        // Searched texts are translated: a notification that changed no record may be a
        // change of language.
        m_searchIndex.clear();
        if (stateUnchanged && query.isEmpty())
            return shownRows();
    }
    m_searchIndex.sync(definition, store, *c);
    // A non-empty query that the index can search goes through the index; an empty or unsearchable
    // query falls back to the plain filter over the store.
    QList<qsizetype> positions = !query.isEmpty() && SearchIndex::canSearch(query)
                                     ? m_searchIndex.shownPositions(definition, store, *c, m_state)
                                     : shownRecordPositions(definition, store, *c, m_state);
    // The positions index into the index's id list, which sync has just brought up to date with
    // the store.
    return {m_searchIndex.ids(), std::move(positions)};
}

void CollectionListModel::rebuild(Rebuild kind)
{
    const RecordStore *store = m_controller ? &m_controller->store() : nullptr;
    // True when there is no controller, or when the uid or generation differs from the last build.
    const bool storeChanged = !store || m_builtStoreUid != store->uid() || m_builtGeneration != store->generation();
    if (kind == Rebuild::fresh) {
        m_searchIndex.clear();
        // Computed before the reset begins: a throw inside it would leave the views in a
        // reset that never ends.
        resetRows(computeShown(kind));
    } else {
        // The rows shown now and those to show then are positions in one table, both in its
        // order or its reverse, when the store did not change in between.
        const CollectionDefinition *c = collection();
        // Any order when nothing was built or the store changed, since old and new positions then
        // need not share one table. Otherwise the collection's direction is used: a newestFirst
        // collection with an unchanged store gives descending.
        const Order order = !m_built || storeChanged ? Order::any
                            : c && c->newestFirst   ? Order::descending
                                                    : Order::ascending;
        applyRows(computeShown(kind), order);
        // Cached rows may be stale after a notice or a store change, so they are compared again.
        if (kind == Rebuild::notified || storeChanged)
            refreshShownRows();
    }
    // Recorded only after the rows are applied: if computeShown throws, the old values stay and
    // the next rebuild still sees the store as changed.
    m_builtStoreUid = store ? store->uid() : 0;
    m_builtGeneration = store ? store->generation() : 0;
    m_builtQuery = m_state.searchText.toLower();
    m_builtFilter = m_state.filterValue;
    // False when there is no collection, so the next rebuild uses any order.
    m_built = collection() != nullptr;
    // Only fresh and notified rebuilds start making search texts; keystrokes do not start them
    // again.
    if (kind != Rebuild::typed)
        startIndexing();
    // Labels and choices change only with the collection or the language, never while typing.
    if (kind != Rebuild::typed)
        Q_EMIT textsChanged();
    Q_EMIT emptyTextsChanged();
}

void CollectionListModel::startIndexing()
{
    const CollectionDefinition *c = collection();
    if (!c)
        return;
    // A pool thread makes the texts while the GUI thread shows the list; else slices of it do.
    bool background = false;
    guarded("Preparing the search", [this, c, &background] {
        // makeInBackground returns whether a pool thread took the work.
        background = m_searchIndex.makeInBackground(m_controller->definition(), m_controller->store(), *c);
    });
    // Otherwise slices run on the GUI thread through the timer, unless a slice is already pending.
    if (!background && !m_indexTimer.isActive())
        m_indexTimer.start();
}

void CollectionListModel::indexSlice()
{
    bool more = false;
    guarded("Preparing the search", [this, &more] {
        const CollectionDefinition *c = collection();
        // build returns true once all texts are made within the deadline, so more means work is
        // left after this 4 ms slice.
        more = c && !m_searchIndex.build(m_controller->definition(), m_controller->store(), *c,
                                         QDeadlineTimer(indexSliceMs));
    });
    // Texts made in the background are taken in by the next keystroke.
    if (more && !m_searchIndex.isMakingInBackground())
        m_indexTimer.start();
}

void CollectionListModel::forgetRow(const QString &id)
{
    // Drops one cached row, so the next data() call builds it anew.
    m_rows.remove(id);
}

void CollectionListModel::forgetAllRows()
{
    m_rows.clear();
    // The flag is cleared because the cache now holds no rows from before the drop.
    m_rowsDropped = false;
}

void CollectionListModel::refreshShownRows()
{
    // An empty list or a dropped cache clears everything. Only a drop tells the views that all
    // rows changed, since rows they showed may be stale.
    if (count() == 0 || m_rowsDropped) {
        // Rows dropped from a full cache are built afresh: any of them may have changed.
        const bool dropped = m_rowsDropped;
        forgetAllRows();
        if (dropped)
            reportAllChanged();
        return;
    }
    if (m_rows.isEmpty() || !collection())
        return;
    const AppDefinition &definition = m_controller->definition();
    const RecordStore &store = m_controller->store();
    const Table *table = store.findTable(m_collectionKey);
    QSet<QString> changed;
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        // Records no longer in the table are skipped, and their cached views are left in place.
        const Record *record = table ? table->find(it.key()) : nullptr;
        if (!record)
            continue;
        RecordRowView fresh = recordRowView(definition, store, *record);
        // Only rows whose freshly built view differs are updated and reported as changed.
        if (!(fresh == it.value())) {
            it.value() = std::move(fresh);
            changed.insert(it.key());
        }
    }
    reportChanged(changed);
}
