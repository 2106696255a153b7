// The sync state document lies in the data folder, where anything may stand: reading it
// either gives a state or nothing, and the state's text reads back as the same state.

#include "sync/sync_state.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<SyncState> state = readSyncState(bytes);
    if (!state)
        return 0;
    const QByteArray text = syncStateJson(*state);
    const std::optional<SyncState> again = readSyncState(text);
    if (!again || syncStateJson(*again) != text)
        std::abort();
    return 0;
}
