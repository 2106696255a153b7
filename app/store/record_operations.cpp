#include "store/record_operations.h"

#include "shell/app_controller.h"

// Stand-in until the store's rules land: stores or removes the record and notifies.

QCoro::Task<> saveRecord(AppController *controller, Record record)
{
    controller->store->putRecord(std::move(record));
    controller->notify();
    co_return;
}

QCoro::Task<> deleteRecord(AppController *controller, Record record)
{
    controller->store->removeRecord(record);
    controller->notify();
    co_return;
}
