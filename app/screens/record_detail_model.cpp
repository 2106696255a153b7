/*
 * Builds and drives the detail screen of one record. The constructor makes the list models,
 * including one row model per child collection, and connects controller and language changes to
 * rebuild. rebuild re-reads the record by key and id, fills the plain members in rebuildContent
 * and then hands them to the list models in updateLists, keeping each step's exceptions inside.
 * Each button starts a detached coroutine that reaches the page across suspensions only through a
 * QPointer and shows failures as snackbars while the page is shown. The free helpers order child
 * lists, build the reminder link and word the deletion summary.
 */
#include "screens/record_detail_model.h"

#include "model/async.h"
#include "model/deletion_plan.h"
#include "model/logging.h"
#include "platform/url_launcher.h"
#include "screens/collection_pipeline.h"
#include "screens/page_host.h"
#include "screens/record_form_model.h"
#include "screens/screen_services.h"
#include "screens/table_card_model.h"
#include "engine/app_controller.h"
#include "engine/record_operations.h"
#include "text/language.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <QColor>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {
constexpr int snackbarMilliseconds = 4000;
const QString whatsAppBase = QStringLiteral("https://wa.me/");

// Editor pages complete with whether they saved; the detail screen does not need it.
QCoro::Task<> ignoreResult(QCoro::Task<bool> task)
{
    // Awaits the editor task so its frame finishes and drops the bool, giving detach a plain
    // Task<>.
    co_await std::move(task);
}

ValueCell cell(const QString &label, const QString &value, std::optional<Colour> colour = std::nullopt)
{
    // The label is translated here while the value arrives already formatted; an empty value shows
    // as an em dash so no cell looks blank.
    return ValueCell{translate(label), value.isEmpty() ? QStringLiteral("\u2014") : value, colour};
}

QList<RowListModel::Row> cellRows(const QList<ValueCell> &cells)
{
    QList<RowListModel::Row> rows;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const ValueCell &c = cells.at(i);
        // Each row's id is its position, so the third cell gets id "2"; a colour becomes its name
        // string, and no colour an empty string.
        rows.append({QString::number(i), {c.label, c.value, c.colour ? c.colour->name() : QString()}});
    }
    return rows;
}

// The row text under a child's title: its shown fields and shown computed columns.
QString rowSummary(const AppController &controller, const CollectionDefinition &c, const Record &r)
{
    QStringList parts;
    // Empty formatted fields are skipped, but each shown computed column always appears with its
    // label: fields "Alice" and "" plus a shown column Total give "Alice · Total: <value>".
    for (const FieldDefinition &f : c.fields)
        if (f.showInList) {
            const QString t = formatFieldValue(controller, r, f.key);
            if (!t.isEmpty())
                parts.append(t);
        }
    for (const ComputedColumnDefinition &col : c.computedColumns)
        if (col.showInList)
            parts.append(translate(col.label) + QStringLiteral(": ")
                         + formatComputedValue(controller, col.compute(r, controller.store()), col.isMoney));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The frames below hold the hook they call until it completes.
QCoro::Task<std::optional<Values>> openActionForm(ActionFormHook hook, QObject *context, ActionFormRequest request)
{
    // Without an installed form hook the request is answered with no values instead of failing.
    if (!hook) {
        qCWarning(lcScreens) << "No action form installed";
        co_return std::nullopt;
    }
    co_return co_await hook(context, std::move(request));
}

QCoro::Task<> printThrough(PrintDocumentFunction print, AppController *controller,
                           std::shared_ptr<PrintableDocument> document)
{
    // A missing print flow is only logged, and the caller carries on as if printing had finished.
    if (!print) {
        qCWarning(lcScreens) << "No print flow installed";
        co_return;
    }
    co_await print(controller, std::move(document));
}
} // namespace

bool isActionShown(const ActionDefinition &action, const Record &record, const RecordStore &store)
{
    // An action without a shownWhen predicate is always shown.
    return !action.shownWhen || action.shownWhen(record, store);
}

QList<const CollectionDefinition *> childCollectionsOf(const AppDefinition &definition, const QString &collection)
{
    QList<const CollectionDefinition *> out;
    // The pointers point into definition.collections, so they stay valid only while that list is
    // unchanged.
    for (const CollectionDefinition &c : definition.collections)
        if (isChildCollection(c, collection))
            out.append(&c);
    return out;
}

bool numberLess(const QString &a, const QString &b)
{
    // Walks both strings together; where both sides stand on a digit it compares the whole digit
    // runs as numbers, elsewhere single characters by code unit.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i), cb = b.at(j);
        const bool da = ca >= u'0' && ca <= u'9', db = cb >= u'0' && cb <= u'9';
        if (da && db) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei) >= u'0' && a.at(ei) <= u'9')
                ++ei;
            while (ej < b.size() && b.at(ej) >= u'0' && b.at(ej) <= u'9')
                ++ej;
            QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
            // Leading zeros are dropped while keeping at least one digit, so "007" and "7" compare
            // equal and the walk moves past both runs.
            while (ra.size() > 1 && ra.front() == u'0')
                ra = ra.mid(1);
            while (rb.size() > 1 && rb.front() == u'0')
                rb = rb.mid(1);
            // After stripping, a longer run is the larger number: "DL-9999" against "DL-10000"
            // reaches runs of sizes 4 and 5, so true; equal lengths fall to a character compare,
            // which for digits follows numeric order.
            if (ra.size() != rb.size())
                return ra.size() < rb.size();
            if (const int c = ra.compare(rb); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        // A digit against a non-digit, or two non-digits, compare as plain characters, so "A9" <
        // "B0" because 'A' < 'B'.
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // When a string runs out, the one with fewer characters left is less, so "DL-1" < "DL-1a";
    // equal leftovers, such as "07" against "7" both used up, give false.
    return a.size() - i < b.size() - j;
}

QList<Record> childListOf(const RecordStore &store, const CollectionDefinition &child, const Record &parent)
{
    QList<Record> list = childRecords(store, child.key, *child.parentField, Value(parent.id));
    // Only collections with newestFirst are re-sorted; stable_sort keeps table order among records
    // whose numbers compare equal.
    if (child.newestFirst)
        std::stable_sort(list.begin(), list.end(), [](const Record &x, const Record &y) {
            const QString nx = textValue(x, u"number"), ny = textValue(y, u"number");
            // A record without a number goes after any numbered one, and two unnumbered records
            // keep their order, because the lambda is true only for a numbered x against an
            // unnumbered y.
            if (nx.isEmpty() || ny.isEmpty())
                return !nx.isEmpty() && ny.isEmpty();
            // The arguments are swapped so larger numbers come first: DL-10000 before DL-9999.
            return numberLess(ny, nx);
        });
    return list;
}

QString phoneDigits(const QString &phone)
{
    QString out;
    // Keeps only ASCII digits, so "+1 (555) 010-2030" becomes "15550102030".
    for (QChar c : phone)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

QByteArray reminderLink(const ReminderMessage &message)
{
    // Everything but letters, digits and - _ . ! ~ * ' ( ) is encoded.
    return whatsAppBase.toUtf8() + phoneDigits(message.phoneNumber).toLatin1() + "?text="
           + message.messageText.toUtf8().toPercentEncoding("!~*'()");
}

QString deleteConsequenceText(const AppController &controller, const Record &record)
{
    QHash<QString, int> counts;
    // Counts the records of every level of the deletion plan by their collection key.
    for (const QList<Record> &level : deletionPlan(controller.definition(), controller.store(), record).levels)
        for (const Record &r : level)
            ++counts[r.collection];
    QStringList parts;
    // Walks the definition's collections instead of the hash so parts come out in definition
    // order, with the singular label only for a count of 1.
    for (const CollectionDefinition &c : controller.definition().collections) {
        const int n = counts.value(c.key);
        if (n > 0)
            parts.append(QString::number(n) + QLatin1Char(' ')
                         + translateForSentence(n == 1 ? c.singularLabel : c.pluralLabel));
    }
    if (parts.isEmpty())
        return {};
    // The last part joins the rest with "and" and the others with commas: "1 deal" and "4
    // payments" become "1 deal and 4 payments"; a single part stands alone.
    QString list = parts.takeLast();
    if (!parts.isEmpty())
        list = translate(QStringLiteral("{first} and {last}"),
                         {{QStringLiteral("first"), parts.join(QStringLiteral(", "))}, {QStringLiteral("last"), list}});
    return translate(QStringLiteral("This also deletes {list}."), {{QStringLiteral("list"), list}});
}

void pushRecordDetailPage(AppController *controller, const QString &collection, const QString &id)
{
    PageHost *host = pageHost();
    if (!host) {
        qCWarning(lcScreens) << "No page host to open the record on";
        return;
    }
    // The key comes from the screen; one the definition does not know opens nothing.
    if (!findCollection(controller->definition(), collection)) {
        qCWarning(lcScreens).noquote() << "No collection" << collection << "to open a record of";
        return;
    }
    // No parent is given here; QuickPageHost::pushPage makes itself the parent.
    host->pushPage(new RecordDetailModel(controller, collection, id, host));
}

RecordDetailModel::RecordDetailModel(AppController *controller, QString collection, QString id, PageHost *host,
                                     QObject *parent)
    : PageModel(controller, host, parent),
      m_collection(&collectionDefinitionOf(controller->definition(), collection)),
      m_collectionKey(std::move(collection)), m_recordId(std::move(id)),
      m_fieldCellModel(new RowListModel({"label", "value", "colour"}, this)),
      m_computedCellModel(new RowListModel({"label", "value", "colour"}, this)),
      m_actionButtonModel(new RowListModel({"text", "iconName", "actionIndex"}, this)),
      m_documentButtonModel(new RowListModel({"text", "documentIndex"}, this)),
      m_sectionModel(new RowListModel({"title", "card"}, this)),
      m_childListModel(new RowListModel({"collection", "title", "addLabel", "icon", "rows"}, this))
{
    // Each child collection gets its row model once, kept for the page's life so a child list's
    // view keeps the same model across rebuilds; childRowModel gives null for other keys.
    for (const CollectionDefinition *child : childCollectionsOf(controller->definition(), m_collectionKey))
        m_childRowModels.insert(child->key,
                                new RowListModel({"recordId", "collection", "title", "summary", "hasBadge",
                                                  "badgeLabel", "badgeColour"},
                                                 this));
    // Any controller change re-reads the record, which is how edits and deletions made elsewhere
    // reach this page.
    connect(controller, &AppController::changed, this, &RecordDetailModel::rebuild);
    // Every text of the page is translated while building it.
    connect(&LanguageState::instance(), &LanguageState::changed, this, &RecordDetailModel::rebuild);
    // The first rebuild fills the page inside the constructor, before pushRecordDetailPage hands
    // it to the host.
    rebuild();
}

void RecordDetailModel::rebuild()
{
    // Runs from the controller's notifications: a definition function that throws must
    // not escape into the code that notified (a save that did succeed) or the event loop.
    try {
        rebuildContent();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcScreens).noquote() << "Showing the record failed:" << userFacingMessage(error);
        reportFailure(userFacingMessage(error, QStringLiteral("Could not show this record: {reason}")));
    }
    try {
        // updateLists runs even after rebuildContent threw, so the lists show what was cleared or
        // filled before the throw; its own failure is only logged, not reported to the user.
        updateLists();
    } catch (...) {
        qCWarning(lcScreens).noquote() << "Showing the record's lists failed:"
                                       << userFacingMessage(std::current_exception());
    }
    // Emitted in every case, which re-reads all NOTIFY properties, deleted among them.
    Q_EMIT contentChanged();
}

QString RecordDetailModel::pageType() const
{
    return QStringLiteral("RecordDetailScreen");
}

QString RecordDetailModel::icon() const
{
    // m_collection is looked up once in the constructor and points into the controller's
    // definition.
    return m_collection->icon;
}

QString RecordDetailModel::badgeLabel() const
{
    return m_badge ? translate(m_badge->label) : QString();
}

QString RecordDetailModel::badgeColour() const
{
    return m_badge ? m_badge->colour.name() : QString();
}

void RecordDetailModel::rebuildContent()
{
    AppController &c = *controller();
    const RecordStore &store = c.store();
    const CollectionDefinition &coll = *m_collection;
    // Looked up again on every rebuild; a record no longer in the store leaves m_record empty,
    // which isDeleted reports.
    const Record *found = referencedRecord(store, m_collectionKey, Value(m_recordId));
    m_record = found ? std::optional<Record>(*found) : std::nullopt;
    // Everything is cleared first, so a throw part-way or a vanished record never leaves values
    // from the previous rebuild.
    m_title.clear();
    m_badge.reset();
    m_fieldCells.clear();
    m_computedCells.clear();
    m_shownActions.clear();
    m_reminder.reset();
    m_childLists.clear();
    m_sections.clear();

    if (m_record) {
        const Record &r = *m_record;
        m_title = translate(coll.singularLabel) + QStringLiteral(" \u00B7 ") + recordTitle(c, &r);
        if (coll.badge)
            m_badge = coll.badge(r, store);
        // The Number cell comes first, and only for collections with a number prefix.
        if (coll.numberPrefix)
            m_fieldCells.append(cell(QStringLiteral("Number"), textValue(r, u"number")));
        for (const FieldDefinition &f : coll.fields)
            m_fieldCells.append(cell(f.label, formatFieldValue(c, r, f.key)));
        for (const ComputedColumnDefinition &col : coll.computedColumns)
            m_computedCells.append(cell(col.label, formatComputedValue(c, col.compute(r, store), col.isMoney),
                                        col.colour ? col.colour(r, store) : std::nullopt));
        // Indexes into coll.actions are stored, so the button's actionIndex is the index runAction
        // checks and uses.
        for (int i = 0; i < int(coll.actions.size()); ++i)
            if (isActionShown(coll.actions[i], r, store))
                m_shownActions.append(i);
        if (coll.reminder) {
            std::optional<ReminderMessage> m = coll.reminder(r, store, formatterOf(c));
            // The reminder is kept only when its phone has at least seven digits; "555-12" gives 5
            // digits and hides the button.
            if (m && phoneDigits(m->phoneNumber).size() >= 7)
                m_reminder = m;
        }
        // One card per detail section in definition order; updateLists pairs card i with the title
        // of detailSections[i].
        for (const DetailSectionDefinition &s : coll.detailSections)
            m_sections.append(buildTableCard(c, s.build(r, store)));
        for (const CollectionDefinition *child : childCollectionsOf(c.definition(), m_collectionKey))
            m_childLists.append(ChildList{child, childListOf(store, *child, r)});
    }
}

void RecordDetailModel::updateLists()
{
    m_fieldCellModel->setRows(cellRows(m_fieldCells));
    m_computedCellModel->setRows(cellRows(m_computedCells));

    QList<RowListModel::Row> actions;
    for (int i : std::as_const(m_shownActions))
        actions.append({QString::number(i),
                        {translate(m_collection->actions[i].label), m_collection->actions[i].icon, i}});
    m_actionButtonModel->setRows(actions);

    QList<RowListModel::Row> documents;
    // Document buttons exist only while the record does; their ids and documentIndex are indexes
    // into the collection's documents.
    for (int i = 0; m_record && i < int(m_collection->documents.size()); ++i)
        documents.append({QString::number(i), {translate(m_collection->documents[i].title), i}});
    m_documentButtonModel->setRows(documents);

    QList<RowListModel::Row> sections;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        // Card models are only ever appended, so card i keeps its object across rebuilds; when
        // there are fewer sections, the extra cards stay unused.
        if (i == m_sectionCards.size())
            m_sectionCards.append(new TableCardModel(this));
        TableCardModel *card = m_sectionCards.at(i);
        card->setCard(m_sections.at(i));
        sections.append({QString::number(i), {translate(m_collection->detailSections[size_t(i)].title),
                                              QVariant::fromValue<QObject *>(card)}});
    }
    m_sectionModel->setRows(sections);

    const AppController &c = *controller();
    QList<RowListModel::Row> lists;
    for (const ChildList &list : std::as_const(m_childLists)) {
        RowListModel *rowModel = m_childRowModels.value(list.collection->key);
        // A list whose collection got no row model in the constructor is skipped.
        if (!rowModel)
            continue;
        QList<RowListModel::Row> rows;
        for (const Record &r : list.records) {
            // A row whose badge or summary throws still shows with its title.
            std::optional<BadgeSpec> badge;
            QString summary;
            try {
                if (list.collection->badge)
                    badge = list.collection->badge(r, c.store());
                summary = rowSummary(c, *list.collection, r);
            } catch (const std::exception &e) {
                qCWarning(lcScreens).noquote() << "Building a child row failed:" << e.what();
            } catch (...) {
                qCWarning(lcScreens) << "Building a child row failed";
            }
            // hasBadge follows the translated label, so a badge with an empty label shows as none.
            const QString badgeLabel = badge ? translate(badge->label) : QString();
            // Rows are keyed by record id, matching the header's update of the lists by id.
            rows.append({r.id,
                         {r.id, r.collection, recordTitle(c, &r), summary, !badgeLabel.isEmpty(), badgeLabel,
                          badge ? QColor::fromRgba(badge->colour.argb) : QColor()}});
        }
        rowModel->setRows(rows);
        lists.append({list.collection->key,
                      {list.collection->key, translate(list.collection->pluralLabel),
                       translate(QStringLiteral("Add {what}"),
                                 {{QStringLiteral("what"), translateForSentence(list.collection->singularLabel)}}),
                       list.collection->icon, QVariant::fromValue<QObject *>(rowModel)}});
    }
    m_childListModel->setRows(lists);
}

void RecordDetailModel::showMessage(const QString &text)
{
    // Messages are dropped while the page is not shown or has no host, so work that ends after the
    // page closed shows nothing.
    if (isShown() && host())
        host()->showSnackbar(text, snackbarMilliseconds);
}

void RecordDetailModel::runAction(int actionIndex)
{
    detach(runRecordAction(actionIndex), QStringLiteral("Record action"));
}

QCoro::Task<> RecordDetailModel::runRecordAction(int actionIndex)
{
    // A deleted record or an index out of range, as QML could send, does nothing.
    if (!m_record || actionIndex < 0 || actionIndex >= int(m_collection->actions.size()))
        co_return;
    // The page can close and be freed while the action awaits, so the lambdas and the code after
    // the co_await reach it only through self.
    QPointer<RecordDetailModel> self(this);
    const ActionDefinition &action = m_collection->actions[actionIndex];
    ActionScreen screen;
    screen.showForm = [self](ActionFormRequest request) {
        // self.data() is null once the page is gone, so the form hook then gets no context object.
        return openActionForm(screenServices().actionForm, self.data(), std::move(request));
    };
    // Captures the controller rather than the page, so printing does not depend on the page still
    // existing.
    screen.print = [c = controller()](std::shared_ptr<PrintableDocument> document) {
        return printThrough(screenServices().printDocument, c, std::move(document));
    };
    screen.showNotice = [self](const QString &text) {
        if (self)
            self->showMessage(text);
    };
    screen.isOpen = [self] { return self && self->isShown(); };
    ActionContext context{this, controller(), *m_record, std::move(screen)};
    QString failure;
    try {
        co_await action.run(std::move(context));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcScreens).noquote() << "Action failed:" << userFacingMessage(error);
        failure = userFacingMessage(error, QStringLiteral("Could not finish: {reason}"));
    }
    // A failure is shown only if the page still exists; showMessage further needs it shown.
    if (self && !failure.isEmpty())
        self->showMessage(failure);
}

void RecordDetailModel::printDocument(int documentIndex)
{
    detach(printRecordDocument(documentIndex), QStringLiteral("Printing"));
}

QCoro::Task<> RecordDetailModel::printRecordDocument(int documentIndex)
{
    if (!m_record || documentIndex < 0 || documentIndex >= int(m_collection->documents.size()))
        co_return;
    QPointer<RecordDetailModel> self(this);
    AppController *c = controller();
    // Copied before any suspension, so replacing the installed flow meanwhile does not change this
    // run.
    const PrintDocumentFunction print = screenServices().printDocument;
    QString failure;
    try {
        // Building the document is inside the try, so a build that throws shows as "Could not
        // print" too.
        std::shared_ptr<PrintableDocument> document = m_collection->documents[documentIndex].build(*m_record, c->store());
        if (print)
            co_await print(c, std::move(document));
        else
            qCWarning(lcScreens) << "No print flow installed";
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcScreens).noquote() << "Printing failed:" << userFacingMessage(error);
        failure = userFacingMessage(error, QStringLiteral("Could not print: {reason}"));
    }
    if (self && !failure.isEmpty())
        self->showMessage(failure);
}

void RecordDetailModel::openReminder()
{
    // rebuildContent keeps a reminder only when its phone has enough digits.
    if (!m_reminder)
        return;
    UrlLauncher *launcher = screenServices().urlLauncher;
    (launcher ? *launcher : systemUrlLauncher()).openUrl(QUrl::fromEncoded(reminderLink(*m_reminder), QUrl::StrictMode));
}

void RecordDetailModel::addChild(const QString &childCollection)
{
    if (!m_record)
        return;
    AppController *c = controller();
    // Only a key that is a child collection of this one opens an editor; any other key does
    // nothing.
    for (const CollectionDefinition *child : childCollectionsOf(c->definition(), m_collectionKey)) {
        if (child->key != childCollection)
            continue;
        // The new record already refers to this record through the child's parent field.
        Record r = newRecord(*c, *child, Values{{*child->parentField, Value(m_record->id)}});
        detach(ignoreResult(openRecordEditor(this, c, std::move(r))), QStringLiteral("Adding a record"));
        return;
    }
}

void RecordDetailModel::openChild(const QString &collection, const QString &id)
{
    // Pushed through the global pageHost(), not this page's host().
    pushRecordDetailPage(controller(), collection, id);
}

void RecordDetailModel::edit()
{
    if (!m_record)
        return;
    // The editor changes a copy; the stored record changes only when it is saved.
    Record copy(m_record->collection, m_record->id, m_record->values);
    detach(ignoreResult(openRecordEditor(this, controller(), std::move(copy))), QStringLiteral("Editing a record"));
}

void RecordDetailModel::requestDelete()
{
    detach(confirmAndDeleteRecord(), QStringLiteral("Deleting a record"));
}

QCoro::Task<> RecordDetailModel::confirmAndDeleteRecord()
{
    // Without a host there is no way to ask, so nothing is deleted.
    if (!m_record || !host())
        co_return;
    QPointer<RecordDetailModel> self(this);
    AppController *c = controller();
    PageHost *h = host();
    // Copied because a rebuild may replace or clear m_record while the question is open.
    const Record record = *m_record;
    const QString what = translateForSentence(m_collection->singularLabel);
    QString text = translate(QStringLiteral("{name} will be removed from this device. This cannot be undone."),
                             {{QStringLiteral("name"), recordTitle(*c, &record)}});
    if (const QString more = deleteConsequenceText(*c, record); !more.isEmpty())
        text += QStringLiteral("\n\n") + more;
    const QString title = translate(QStringLiteral("Delete this {what}?"), {{QStringLiteral("what"), what}});
    const QString cancelLabel = translate(QStringLiteral("Cancel"));
    const QString deleteLabel = translate(QStringLiteral("Delete"));
    // Suspends until the user answers; the page may close or be freed meanwhile.
    const bool yes = co_await h->confirm(title, text, cancelLabel, deleteLabel);
    // A no, a freed page or one no longer shown ends here without deleting anything.
    if (!yes || !self || !self->isShown())
        co_return;
    QString failure;
    try {
        co_await deleteRecord(c, record);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcScreens).noquote() << "Deleting failed:" << userFacingMessage(error);
        failure = userFacingMessage(error, QStringLiteral("Could not delete: {reason}"));
    }
    // A page closed during the deletion is left alone; otherwise success closes it and a failure
    // keeps it open with the reason.
    if (!self || !self->isShown())
        co_return;
    if (failure.isEmpty())
        self->closeWith(false);
    else
        self->showMessage(failure);
}
