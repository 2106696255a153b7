// A sync server's reply, or whatever stands in its place: the first byte picks the
// operation, the second the status, then the content type up to a newline and the body.
// Reading either gives the operation's reply or throws SyncError, nothing else.

#include "sync/sync_error.h"
#include "sync/sync_transport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char *const operations[] = {"state", "pull", "push", "init"};
    static const int statuses[] = {200, 201, 204, 302, 400, 401, 404, 409, 413, 500, 503, 0};
    const QString operation = QString::fromLatin1(operations[data[0] % 4]);
    SyncHttpReply reply;
    reply.received = (data[0] & 0x80) == 0;
    reply.status = statuses[data[1] % std::size(statuses)];
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype newline = rest.indexOf('\n');
    reply.contentType = newline < 0 ? QByteArray("application/json") : rest.left(newline);
    reply.body = newline < 0 ? rest : rest.mid(newline + 1);
    try {
        const OrderedJson read = readSyncReply(operation, reply);
        if (!reply.received || reply.status >= 400 || !read.is_object())
            std::abort();
        if (operation == u"pull" && !(read.at("items").is_array() && read.at("seq").is_number_integer()))
            std::abort();
        if (operation == u"push" && !read.at("accepted").is_array())
            std::abort();
        // What the service reads of a reply as text.
        for (const char *member : {"error", "verifier", "salt"})
            if (read.contains(member))
                jsonTextForm(read.at(member));
    } catch (const SyncError &) {
    }
    return 0;
}
