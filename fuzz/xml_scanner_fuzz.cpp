// The workbook parts' XML scanner beside Qt's reader: whatever the scanner takes, Qt's
// reader must take too and read as the same tokens. (Qt's reader takes a little the
// scanner refuses, such as a namespace declared twice on one element.)

#include "exchange/xml_trace.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString scanned = xml_trace::scannerTrace(bytes);
    // A declared encoding is read by Qt's reader and ignored by the scanner: such parts
    // never reach the scanner.
    if (scanned == u"invalid" || scanned == u"declaration" || bytes.contains("encoding"))
        return 0;
    if (xml_trace::qtTrace(bytes) != scanned)
        std::abort();
    return 0;
}
