// The download server's reply body: only a short version newer than this build's is ever
// offered, and it is the body's own text.

#include "engine/published_version.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> version = newerPublishedVersion(body);
    if (version) {
        if (version->size() > 75 || !looksLikeVersion(*version) || !isNewerVersion(*version)
            || !QString::fromUtf8(body).contains(*version))
            std::abort();
    }
    const QString text = QString::fromUtf8(body);
    for (const QStringView part : QStringView(text).tokenize(u'.'))
        parseVersionPart(part);
    return 0;
}
