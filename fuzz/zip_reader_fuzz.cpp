// Workbook archives from anywhere: the directory and every entry are read within the
// limits, or refused with an ImportError.

#include "exchange/import_table.h"
#include "exchange/zip_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    XlsxZipReader reader;
    try {
        reader.readZipDirectory(bytes);
    } catch (const ImportError &) {
        return 0;
    }
    if (reader.entries().size() > maxZipEntries)
        std::abort();
    qint64 total = 0;
    for (const QString &name : reader.entries().keys()) {
        try {
            if (const auto entry = reader.readZipEntry(name)) {
                total += entry->size();
                if (entry->size() > maxZipEntryBytes || total > maxWorkbookBytes)
                    std::abort();
            }
        } catch (const ImportError &) {
        }
    }
    return 0;
}
