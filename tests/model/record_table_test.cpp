#include "model/record_store.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {
Record car(const QString &id, int n)
{
    return Record(QStringLiteral("cars"), id, Values{{QStringLiteral("n"), n}});
}

// Every id finds its row, in order, and removed ids find nothing.
void expectMatches(const RecordStore &store, const QStringList &ids, const QStringList &gone)
{
    const Table *table = store.findTable(QStringLiteral("cars"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(table->records()[i].id, ids[i]);
        const Record *found = table->find(ids[i]);
        ASSERT_EQ(found, &table->records()[i]) << ids[i].toStdString();
    }
    for (const QString &id : gone)
        ASSERT_FALSE(table->contains(id)) << id.toStdString();
}

// Puts, replacements and removals in a random order, against a plain list: the index
// must follow rows moving down after a removal and slots moving back into holes.
TEST(RecordTable, IndexFollowsPutsReplacementsAndRemovals)
{
    RecordStore store;
    QRandomGenerator random(7);
    QStringList ids;
    QStringList gone;
    for (int step = 0; step < 6000; ++step) {
        const int choice = int(random.bounded(10));
        if (choice < 6 || ids.isEmpty()) {
            // Short ids of a few characters collide often in their home slots.
            const QString id = QString::number(random.bounded(4000), 36);
            if (!ids.contains(id))
                ids.append(id);
            gone.removeAll(id);
            store.putRecord(car(id, step));
        } else {
            const QString id = ids.takeAt(qsizetype(random.bounded(quint32(ids.size()))));
            store.removeRecord(car(id, 0));
            gone.append(id);
        }
        if (step % 500 == 0)
            expectMatches(store, ids, gone);
    }
    expectMatches(store, ids, gone);
    // A replaced record keeps its place and takes the new values.
    const QString first = ids.front();
    store.putRecord(car(first, -1));
    EXPECT_EQ(store.findTable(QStringLiteral("cars"))->records().front().value(u"n"), Value(-1));
    expectMatches(store, ids, gone);
}

TEST(RecordTable, AdoptedIndexKeepsTheFirstOfTwoEqualIds)
{
    QList<Record> rows{car(QStringLiteral("a"), 1), car(QStringLiteral("b"), 2), car(QStringLiteral("a"), 3)};
    IdIndex index;
    index.reserve(rows.size());
    EXPECT_EQ(index.insert(rows, 0), -1);
    EXPECT_EQ(index.insert(rows, 1), -1);
    EXPECT_EQ(index.insert(rows, 2), 0); // taken by the first
    rows[2].id = QStringLiteral("c");
    EXPECT_EQ(index.insert(rows, 2), -1);

    RecordStore store;
    store.adoptTable(QStringLiteral("cars"), rows, std::move(index));
    expectMatches(store, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {QStringLiteral("d")});
    store.removeRecord(car(QStringLiteral("a"), 0));
    expectMatches(store, {QStringLiteral("b"), QStringLiteral("c")}, {QStringLiteral("a")});
}
} // namespace
