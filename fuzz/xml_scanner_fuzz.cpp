// The workbook parts' XML scanner beside Qt's reader: whatever the scanner takes, Qt's
// reader must take too and read as the same tokens. Qt's reader takes a little the
// scanner refuses (a namespace declared twice on one element), and refuses names with
// some characters that today's XML allows (U+0222, U+FEFF): those are let pass.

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
    if (xml_trace::qtTrace(bytes) == scanned)
        return 0;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    const QString error = reader.errorString();
    if (!error.contains(u"XML name") && !error.contains(u"instruction name"))
        std::abort();
    return 0;
}
