// Typed and imported texts: the lenient and strict readers must never crash or hang.

#include "model/accessors.h"
#include "text/lenient_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)parseNumber(text);
    (void)parsePlainNumber(text);
    (void)parseDate(ValueParser{}, text);
    (void)parseStrictNumber(text);
    (void)tryParseDateTime(text);
    (void)toDateOnly(Value(text));
    return 0;
}
