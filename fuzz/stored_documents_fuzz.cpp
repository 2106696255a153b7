// Stored documents come from disk, where anything may stand: the streaming collection
// reader must agree with decoding the whole tree, and neither may crash.

#include "model/json.h"
#include "store/collection_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString collection = QStringLiteral("cars");
    const auto streamed = readCollectionRecords(collection, bytes);
    const auto tree = parseJson(bytes);
    QList<Record> fromTree;
    const bool isArray = tree && tree->is_array();
    if (isArray)
        for (const auto &element : *tree)
            if (element.is_object())
                fromTree.append(recordFromJson(collection, element));
    if (streamed.has_value() != isArray || (streamed && *streamed != fromTree))
        std::abort();
    if (streamed) {
        std::string out;
        for (const Record &r : *streamed)
            writeRecordJson(out, r);
    }
    return 0;
}
