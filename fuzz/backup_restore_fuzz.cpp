// Backup files come from anywhere: building a store from one either succeeds or refuses,
// never crashes, however deep or odd the JSON; what it builds is a backup that reads back
// as the same.

#include "dealership/dealership_definition.h"
#include "exchange/backup.h"

#include <QStringDecoder>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return 0;
    const AppDefinition &definition = dealershipDefinition();
    std::unique_ptr<RecordStore> store;
    try {
        store = storeFromBackup(definition, text);
    } catch (const BackupRefusal &) {
        return 0;
    }
    const QByteArray again = backupJson(definition, *store);
    const std::unique_ptr<RecordStore> reread = storeFromBackup(definition, QString::fromUtf8(again));
    if (backupJson(definition, *reread) != again)
        std::abort();
    return 0;
}
