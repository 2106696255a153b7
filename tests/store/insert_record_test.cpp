/*
 * Checks insertRecord against a fresh RecordStore. Each call adds a record under a new id to the
 * named table and keeps its own copy of the given values. It draws the next number from the
 * table's counter only when a prefix is given and the number is absent or empty.
 */
#include "model/accessors.h"
#include "model/record_store.h"
#include "engine/record_operations.h"

#include <gtest/gtest.h>

namespace {
TEST(InsertRecord, NewIdCopiedValuesAndTheNextNumberOnlyWhenNoneIsGiven)
{
    RecordStore store;
    Values values{{QStringLiteral("amount"), qint64(500)}};
    const Record first = insertRecord(store, QStringLiteral("payments"), values, QStringLiteral("RV-"));
    values.set(QStringLiteral("amount"), qint64(1)); // the caller's map is not kept
    const Record kept = insertRecord(store, QStringLiteral("payments"),
                                     {{QStringLiteral("number"), QStringLiteral("RV-0042")}}, QStringLiteral("RV-"));
    const Record blank = insertRecord(store, QStringLiteral("payments"), {{QStringLiteral("number"), QString()}},
                                      QStringLiteral("RV-"));
    // No prefix is passed here, so no number field is added to the record.
    const Record cost = insertRecord(store, QStringLiteral("costs"), {{QStringLiteral("amount"), qint64(9)}});

    const Table &payments = *store.findTable(QStringLiteral("payments"));
    ASSERT_EQ(payments.size(), 3);
    EXPECT_EQ(*payments.find(first.id), first);
    EXPECT_EQ(textValue(first, u"number"), QStringLiteral("RV-0001"));
    EXPECT_EQ(numberValue(*payments.find(first.id), u"amount"), 500);
    EXPECT_EQ(textValue(kept, u"number"), QStringLiteral("RV-0042"));
    // The blank number draws after the first one, so the text ends in 0002 and the counter reads
    // 2. The given RV-0042 drew nothing.
    EXPECT_EQ(textValue(blank, u"number"), QStringLiteral("RV-0002"));
    EXPECT_EQ(store.counter(QStringLiteral("payments")), 2);
    EXPECT_FALSE(cost.values.contains(u"number"));
    EXPECT_NE(first.id, kept.id);
    // The number is drawn first, so the counters are written before the record that holds it.
    EXPECT_EQ(store.dirty.keys(), (QStringList{RecordStore::countersKey, QStringLiteral("payments"),
                                                QStringLiteral("costs")}));
}
} // namespace
