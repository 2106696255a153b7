// Stored documents come from disk, where anything may stand: the streaming collection
// reader must agree with decoding the whole tree with the JSON library, and neither may
// crash. They differ on purpose in one place: a number beyond the range of a double
// fails the library but reads as the nearest value in the stored-document reader.

#include "model/json.h"
#include "store/collection_reader.h"
#include "support/same_records.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString collection = QStringLiteral("cars");
    DocumentReadNotes notes;
    const auto streamed = readCollectionRecords(collection, bytes, &notes);
    const auto tree = parseJson(bytes);
    QList<Record> fromTree;
    const bool isArray = tree && tree->is_array();
    if (isArray)
        for (const auto &element : *tree)
            if (element.is_object())
                fromTree.append(recordFromJson(collection, element));
    const bool overflowOnly = streamed && !tree && notes.numbersOutOfRange > 0;
    if (!overflowOnly && (streamed.has_value() != isArray || (streamed && !sameRecords(*streamed, fromTree))))
        std::abort();
    readObjectDocument(bytes);
    if (streamed) {
        JsonBuffer out;
        out += '[';
        for (const Record &r : *streamed) {
            if (out.size() > 1)
                out += ',';
            writeRecordJson(out, r);
        }
        out += ']';
        // What is written reads back as the same records.
        const auto again = readCollectionRecords(collection, QByteArray(out.data(), qsizetype(out.size())));
        if (!again || !sameRecords(*again, *streamed))
            std::abort();
    }
    return 0;
}
