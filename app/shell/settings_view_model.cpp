/*
 * Keeps the settings screen's editable copy of the store's settings in step with the store, and
 * turns each button into a detached coroutine. rebase() refills the base, the working copy and the
 * fields whenever the controller notifies, but keeps what the user has edited.
 * saveBusinessDetails() writes the working copy plus the trimmed texts through applySettings.
 * Failures of saving, backup, restore and the sync switches pass through reporting(), which shows
 * them as a snackbar message, or logs them once the view model is gone.
 */
#include "shell/settings_view_model.h"

#include "engine/app_controller.h"
#include "model/async.h"
#include "screens/screen_services.h"
#include "engine/record_operations.h"
#include "engine/sync_control.h"
#include "sync/sync_error.h"
#include "sync/sync_service.h"
#include "text/language.h"
#include "text/translate.h"
#include "text/value_formatter.h"

#include <exception>

namespace {
const QString decimalsKey = QStringLiteral("decimals");

// Reports a failure through the view model, or logs it when the screen is gone.
QCoro::Task<> reporting(QPointer<SettingsViewModel> vm, QCoro::Task<> task, QString context = {})
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    QString message;
    // The failure is rethrown once only to pick the message by its type: a SyncError carries its
    // own text, which is translated, and anything else goes through userFacingMessage with the
    // given context.
    try {
        std::rethrow_exception(failure);
    } catch (const SyncError &e) {
        message = translate(e.message());
    } catch (...) {
        message = userFacingMessage(failure, context);
    }
    // vm is checked after the await because the screen may have closed while the task ran; the
    // message is then logged instead of shown.
    if (vm)
        Q_EMIT vm->messageShown(message);
    else
        reportFailure(message);
}
} // namespace

QCoro::Task<> applySettings(AppController *controller, Values settings)
{
    controller->store().setSettings(std::move(settings));
    controller->store().dirty.add(RecordStore::settingsKey);
    co_await persist(controller);
}

QCoro::Task<> changeLanguage(AppController *controller, QString code)
{
    // Guarded because the controller may be destroyed while the language loads; notify is then
    // skipped.
    QPointer<AppController> c = controller;
    co_await setLanguage(code);
    if (c)
        c->notify();
}

QString syncStatusText(const AppController &controller)
{
    // The checks go in priority order: a sync in progress, then a stored error, then the last sync
    // time. With no service or no recorded time, the plain line is shown. Example: a sync that
    // finished at 14:05 with no error gives "Sync is on. Last synced 14:05."
    if (controller.isSyncing())
        return translate(QStringLiteral("Syncing…"));
    const SyncService *service = controller.existingSyncService();
    if (!service)
        return translate(QStringLiteral("Sync is on."));
    if (const auto error = service->lastSyncError())
        return translate(*error);
    const auto last = service->lastSyncTime();
    if (!last)
        return translate(QStringLiteral("Sync is on."));
    return translate(QStringLiteral("Sync is on. Last synced {time}."),
                     {{QStringLiteral("time"), last->toString(QStringLiteral("HH:mm"))}});
}

SettingsViewModel::SettingsViewModel(QObject *parent) : QObject(parent) {}

void SettingsViewModel::setController(AppController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    // Clearing m_made makes the rebase below a first one, so every field is refilled from the new
    // controller's settings, edited or not.
    m_made = false;
    if (m_controller) {
        connect(m_controller, &AppController::changed, this, &SettingsViewModel::controllerNotified);
        rebase();
    }
    Q_EMIT controllerChanged();
    Q_EMIT syncChanged();
}

QString SettingsViewModel::initialText(const Values &settings, int index) const
{
    const Value *v = settings.find(textKeys[size_t(index)]);
    if (v)
        return v->textForm();
    // An unset currency starts as the formatter's currency once a definition is loaded, instead of
    // empty.
    if (textKeys[size_t(index)] == QLatin1String("currency") && m_controller && m_controller->hasDefinition())
        return formatterOf(*m_controller).currency;
    return {};
}

void SettingsViewModel::rebase()
{
    const Values &stored = m_controller->store().settings();
    // Returns early when the store has not changed since the last rebase, so an unsaved decimals
    // choice survives and no needless fieldsChanged is emitted.
    if (m_made && stored == m_base)
        return;
    const bool first = !m_made;
    // Holds the working copy from before the replacement, so an edited decimals switch can be
    // carried into the new copy.
    const Values previous = m_working;
    m_base = stored;
    m_working = stored;
    // The first rebase fills every field; after that, only fields the user has not typed into
    // follow the store. Example: with the address edited, a pulled settings document updates the
    // phone but leaves the typed address.
    for (int i = 0; i < int(m_texts.size()); ++i)
        if (first || !m_edited[size_t(i)])
            m_texts[size_t(i)] = initialText(stored, i);
    if (!first && m_decimalsEdited)
        if (const Value *d = previous.find(decimalsKey))
            m_working.set(decimalsKey, *d);
    m_made = true;
    Q_EMIT fieldsChanged();
}

void SettingsViewModel::controllerNotified()
{
    // A restore or a pulled settings document replaces what the screen started from.
    if (m_controller)
        rebase();
    Q_EMIT syncChanged();
}

void SettingsViewModel::setText(int index, const QString &text)
{
    // Writing back the same text returns here, so the field is not marked edited and nothing is
    // emitted.
    if (m_texts[size_t(index)] == text)
        return;
    m_texts[size_t(index)] = text;
    m_edited[size_t(index)] = true;
    Q_EMIT fieldsChanged();
}

bool SettingsViewModel::twoDecimals() const
{
    const Value *d = m_working.find(decimalsKey);
    // Only a numeric 2 counts as on; a missing key, a text value or 0 all read as off.
    return d && d->isNumber() && d->toDouble() == 2;
}

void SettingsViewModel::toggleTwoDecimals(bool on)
{
    // Returns early only when the key already holds the matching state. When the key is missing,
    // switching off still writes an explicit 0.
    if (on == twoDecimals() && m_working.find(decimalsKey))
        return;
    m_working.set(decimalsKey, qint64(on ? 2 : 0));
    m_decimalsEdited = true;
    Q_EMIT fieldsChanged();
}

QCoro::Task<> SettingsViewModel::saveBusinessDetails()
{
    QPointer<SettingsViewModel> self = this;
    AppController *controller = m_controller;
    if (!controller)
        co_return;
    Values settings = m_working;
    // Every text key is written, changed or not, over the working copy that already carries the
    // decimals switch.
    for (size_t i = 0; i < textKeys.size(); ++i)
        settings.set(textKeys[i], m_texts[i].trimmed());
    co_await applySettings(controller, settings);
    if (!self)
        co_return;
    // What was saved is now the base; the fields stay as typed.
    m_base = controller->store().settings();
    // The edited flags are cleared with the new base, so later store changes refresh every field
    // again.
    m_working = m_base;
    m_edited.fill(false);
    m_decimalsEdited = false;
    for (size_t i = 0; i < textKeys.size(); ++i)
        m_texts[i] = initialText(m_working, int(i));
    Q_EMIT fieldsChanged();
    Q_EMIT messageShown(translate(QStringLiteral("Saved.")));
}

void SettingsViewModel::save() { detach(reporting(this, saveBusinessDetails()), QStringLiteral("Settings save")); }

void SettingsViewModel::chooseLanguage(const QString &code)
{
    if (code.isEmpty() || !m_controller)
        return;
    detach(changeLanguage(m_controller, code), QStringLiteral("Language change"));
}

void SettingsViewModel::saveBackup()
{
    // The backup hooks come from the screen services and may be unset; the button then does
    // nothing.
    const ScreenTaskHook &hook = screenServices().saveBackup;
    if (hook && m_controller)
        detach(reporting(this, hook(this, m_controller)), QStringLiteral("Backup"));
}

void SettingsViewModel::restoreBackup()
{
    const ScreenTaskHook &hook = screenServices().restoreBackup;
    if (hook && m_controller)
        detach(reporting(this, hook(this, m_controller)), QStringLiteral("Restore"));
}

bool SettingsViewModel::syncOn() const
{
    // A controller without a sync service reads as off.
    return m_controller && m_controller->existingSyncService() && m_controller->existingSyncService()->isSyncOn();
}

bool SettingsViewModel::syncing() const { return m_controller && m_controller->isSyncing(); }

QString SettingsViewModel::syncStatus() const { return m_controller ? syncStatusText(*m_controller) : QString(); }

QString SettingsViewModel::syncError() const
{
    if (!m_controller || !m_controller->existingSyncService())
        return {};
    const auto error = m_controller->existingSyncService()->lastSyncError();
    return error ? translate(*error) : QString();
}

QString SettingsViewModel::accountKey() const
{
    return syncOn() ? m_controller->existingSyncService()->accountKey() : QString();
}

bool SettingsViewModel::needsAccountKey() const
{
    // A key is needed when there is no sync service or it holds no key; without a controller this
    // is false.
    return m_controller && (!m_controller->existingSyncService() || !m_controller->existingSyncService()->hasAccountKey());
}

void SettingsViewModel::syncNow()
{
    // syncNow is detached without reporting, so no snackbar message follows its outcome.
    if (m_controller)
        detach(::syncNow(m_controller), QStringLiteral("Sync"));
}

void SettingsViewModel::turnOffSync()
{
    if (m_controller)
        detach(reporting(this, ::turnOffSync(m_controller)), QStringLiteral("Turning sync off"));
}

QCoro::Task<> SettingsViewModel::runTurnOnSync(QString password, QString accountKey, bool reset)
{
    QPointer<SettingsViewModel> self = this;
    // A failure here propagates to reporting; the success message is shown only if the view model
    // outlived the await.
    co_await ::turnOnSync(m_controller, password, reset, accountKey);
    if (self)
        Q_EMIT self->messageShown(translate(QStringLiteral("Sync is on.")));
}

void SettingsViewModel::turnOnSync(const QString &password, const QString &accountKey, bool reset)
{
    if (m_controller)
        detach(reporting(this, runTurnOnSync(password, accountKey, reset)), QStringLiteral("Turning sync on"));
}
