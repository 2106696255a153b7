// Text import files come from anywhere: decoding, the delimiter guess, the CSV parser and
// the table builder must refuse or read every input, never crash, and keep their bounds.

#include "exchange/import_table.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const ImportTable table = readImportTable(bytes, QStringLiteral("fuzz.csv"));
        if (table.headers.size() > maxImportColumns || table.rows.size() > size_t(maxImportRows))
            std::abort();
        for (const ImportRow &row : table.rows)
            for (const CellText &cell : row.cells)
                if (cell.column < 0 || cell.column >= table.headers.size() || table.texts.view(cell).isEmpty()
                    || table.texts.view(cell).trimmed().size() != cell.length)
                    std::abort();
    } catch (const ImportError &) {
    }
    return 0;
}
