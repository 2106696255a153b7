#include "store/load_store.h"

#include "model/async.h"
#include "model/json.h"
#include "model/record_store.h"
#include "shell/app_controller.h"
#include "store/collection_reader.h"
#include "store/json_document.h"
#include "text/language.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
// A counter as an integer: a fraction is cut off toward zero.
qint64 counterValue(const std::string &name, const OrderedJson &value)
{
    if (value.is_number_integer())
        return qint64(value.get<std::int64_t>());
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (value.is_number_float()) {
        // JSON holds no infinity or NaN; beyond the integer range the nearest end is taken.
        const double d = std::trunc(value.get<double>());
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    throw std::runtime_error("counters.json: the counter \"" + name + "\" is not a number");
}
} // namespace

QCoro::Task<> loadStore(AppController *controller)
{
    // Start-up hands the root view over before anything is read.
    co_await yieldToEventLoop();
    auto store = std::make_unique<RecordStore>();
    store->reset();

    const std::optional<OrderedJson> settings = co_await readJsonDocument(controller, QStringLiteral("settings.json"));
    if (settings && settings->is_object())
        store->setSettings(valuesFromJsonObject(*settings));

    const std::optional<OrderedJson> counters = co_await readJsonDocument(controller, QStringLiteral("counters.json"));
    if (counters && counters->is_object()) {
        Counters loaded;
        for (auto it = counters->begin(); it != counters->end(); ++it)
            loaded.set(QString::fromStdString(it.key()), counterValue(it.key(), it.value()));
        store->setCounters(std::move(loaded));
    }

    for (const CollectionDefinition &collection : controller->definition->collections) {
        const std::optional<QByteArray> document =
            co_await readJsonDocumentBytes(controller->dataFolder, collection.key + QStringLiteral(".json"));
        if (!document)
            continue;
        std::optional<QList<Record>> records = readCollectionRecords(collection.key, *document);
        if (!records)
            continue;
        for (Record &record : *records)
            store->putRecord(std::move(record));
    }
    store->dirty.clear();

    controller->store = std::move(store);
    co_await initLanguage(controller);
    controller->loaded = true;
    controller->notify();
}
