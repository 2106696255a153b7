// Typed and imported texts: the lenient and strict readers must never crash or hang, and
// the lenient ones must read every text as the first, regular-expression ones did.

#include "lenient_parse_reference.h"
#include "model/accessors.h"
#include "text/lenient_parse.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
bool sameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0; // -0 and 0 differ as well
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const double number = parseNumber(text);
    const double plain = parsePlainNumber(text);
    const std::optional<QDate> date = parseDate(ValueParser{}, text);
    const std::optional<QDate> freeText = parseFreeTextDate(ValueParser{}, text.trimmed());
    (void)parseStrictNumber(text);
    (void)tryParseDateTime(text);
    (void)toDateOnly(Value(text));
    // The reference backtracks: it is asked about short texts only.
    if (size <= 512
        && (!sameNumber(number, reference::parseNumber(text)) || !sameNumber(plain, reference::parsePlainNumber(text))
            || date != reference::parseDate(ValueParser{}, text)
            || freeText != reference::parseFreeTextDate(ValueParser{}, text.trimmed())))
        std::abort();
    return 0;
}
