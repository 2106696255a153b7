// The decrypted payload of a pulled item comes from another device, or from whoever holds
// the key: reading it, and applying the document it names to the store, either works or
// refuses with std::runtime_error; a document the store took reads back as what it holds.

#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "sync/sync_payload.h"
#include "sync/sync_store_adapter.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray plaintext(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<PulledPayload> payload = readSyncPayload(plaintext);
    if (!payload)
        return 0;
    // The writer's text reads back as the same payload.
    const auto again = readSyncPayload(syncPayloadText(payload->key, payload->text));
    if (!again || again->key != payload->key || again->text != payload->text)
        std::abort();

    AppController controller;
    initAppController(&controller, dealershipDefinition());
    SyncStoreAdapter adapter = controller.syncStoreAdapter();
    bool took = false;
    try {
        took = adapter.applyRemoteDocument(payload->key, payload->text);
    } catch (const std::runtime_error &) {
        return 0;
    }
    if (!took)
        return 0;
    // Applying what the store now holds changes nothing.
    const std::optional<QByteArray> held = adapter.liveText(payload->key);
    if (held.has_value() != payload->text.has_value() && payload->key.contains(u'/')
        && !payload->key.startsWith(u"_"))
        std::abort();
    if (held) {
        adapter.applyRemoteDocument(payload->key, held);
        if (adapter.liveText(payload->key) != held)
            std::abort();
    }
    return 0;
}
