/*
 * Opens a record form page for an action and waits for it to close, completing with the values the
 * form saved. The form's save callback only stores those values in a shared slot, and the
 * coroutine reads that slot once the page reports it was saved.
 */
#include "screens/action_form_hook.h"

#include "model/logging.h"
#include "screens/page_host.h"
#include "screens/record_form_model.h"
#include "text/translate.h"

#include <memory>

namespace {
// Only keeps the map as the form's result; never refuses.
QCoro::Task<> keepActionFormValues(std::shared_ptr<std::optional<Values>> kept, Values values)
{
    *kept = std::move(values);
    co_return;
}
} // namespace

QCoro::Task<std::optional<Values>> actionFormHookEntry(QObject *context, ActionFormRequest request)
{
    PageHost *host = pageHost();
    if (!host) {
        qCWarning(lcScreens) << "No page host to open the action form on";
        co_return std::nullopt;
    }
    auto *screen = qobject_cast<PageModel *>(context);
    // The controller comes from the calling page when the context is a PageModel, and from the
    // page host otherwise.
    AppController *controller = screen ? screen->controller() : host->controller();
    // Shared between the save callback held by the page and this coroutine, so both reach the same
    // slot.
    auto kept = std::make_shared<std::optional<Values>>();
    auto *page = new RecordFormModel(
        [key = request.title] { return translate(key); },
        request.saveLabel.isEmpty() ? QStringLiteral("Save") : request.saveLabel,
        controller, std::move(request.fields), request.initialValues,
        [kept](Values values) { return keepActionFormValues(kept, std::move(values)); }, host);
    const PageResult<bool> closed = page->closed();
    host->pushPage(page);
    const bool saved = co_await closed;
    if (!saved)
        co_return std::nullopt;
    // If the page reports saved but the save callback never ran, the slot is still empty and the
    // result is nothing.
    co_return *kept;
}
