#include "store/load_store.h"

#include "model/async.h"
#include "model/record_store.h"
#include "shell/app_controller.h"
#include "text/language.h"

QCoro::Task<> loadStore(AppController *controller)
{
    co_await yieldToEventLoop();
    auto store = std::make_unique<RecordStore>();
    store->reset();
    controller->store = std::move(store);
    co_await initLanguage(controller);
    controller->loaded = true;
    controller->notify();
}
