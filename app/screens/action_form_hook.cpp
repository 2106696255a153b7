#include "screens/action_form_hook.h"

namespace {
ActionFormHook &hook()
{
    static ActionFormHook h;
    return h;
}
} // namespace

void setActionFormHook(ActionFormHook h)
{
    hook() = std::move(h);
}

const ActionFormHook &actionFormHook()
{
    return hook();
}

QCoro::Task<std::optional<Values>> actionFormHookEntry(QObject *, ActionFormRequest)
{
    co_return std::nullopt;
}
