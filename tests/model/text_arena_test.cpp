#include "model/record.h"
#include "model/text_arena.h"
#include "model/value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
// Texts that share one block read, compare, copy and terminate as texts of their own.
TEST(TextArena, SharedTextsBehaveAsTextsOfTheirOwn)
{
    TextArena arena(1000);
    const Value plain = arena.value(std::string_view("Pearl White"));
    const Value wide = arena.value(QStringView(u"M\u00fcller \u0645\u0627\u0644\u06a9 \U0001F600"));
    const Value empty = arena.value(std::string_view());
    const QString id = arena.value(std::string_view("fdpbje22o00")).text();

    EXPECT_EQ(plain, Value(QStringLiteral("Pearl White")));
    EXPECT_EQ(plain.text(), u"Pearl White");
    EXPECT_EQ(wide.textView(), u"M\u00fcller \u0645\u0627\u0644\u06a9 \U0001F600");
    EXPECT_TRUE(empty.isText());
    EXPECT_EQ(empty.text(), QString());
    EXPECT_EQ(id, u"fdpbje22o00");
    // Every string ends in a terminator, as C interfaces reading utf16() rely on.
    EXPECT_EQ(plain.text().utf16()[11], u'\0');
    EXPECT_EQ(id.utf16()[id.size()], u'\0');

    // Copies, moves and swaps keep where a text starts in the block.
    Value copy = wide;
    Value moved = std::move(copy);
    Value other = Value(42);
    other.swap(moved);
    EXPECT_EQ(other, wide);
    Value assigned;
    assigned = plain;
    EXPECT_EQ(assigned.textView(), u"Pearl White");
    // A value made from a shared string shares it too.
    EXPECT_EQ(Value(id).textView(), u"fdpbje22o00");
    EXPECT_EQ(Value(plain.text()), plain);
}

TEST(TextArena, EditingASharedTextChangesNoOtherText)
{
    std::optional<TextArena> arena(std::in_place, 1000);
    std::optional<Value> first(arena->value(std::string_view("abc")));
    std::optional<Value> second(arena->value(std::string_view("def")));
    QString edited = first->text();
    edited.append(u"XYZ");
    edited[0] = u'!';
    EXPECT_EQ(edited, u"!bcXYZ");
    EXPECT_EQ(first->textView(), u"abc");
    EXPECT_EQ(second->textView(), u"def");

    // The last holder of a block may edit its text where it stands.
    QString alone = second->text();
    arena.reset();
    first.reset();
    second.reset();
    alone.append(u"ghi");
    alone.prepend(u"<");
    EXPECT_EQ(alone, u"<defghi");
}

// Qt keeps the room in front of a string it copies to change: a text from deep inside a
// block must not take all of that room along.
TEST(TextArena, ATextFromDeepInsideABlockGrowsAsAStringOfItsOwn)
{
    TextArena arena(1 << 20);
    QList<Value> before;
    for (int i = 0; i < 200; ++i)
        before.append(arena.value(std::string_view(std::string(2000, 'x'))));
    const Value deep = arena.value(std::string_view("deep"));
    QString appended = deep.text();
    appended += u"er";
    const QString joined = deep.text() + QStringLiteral(" water");
    QString prepended = deep.text();
    prepended.prepend(u"the ");
    EXPECT_EQ(appended, u"deeper");
    EXPECT_EQ(joined, u"deep water");
    EXPECT_EQ(prepended, u"the deep");
    for (const QString &s : {appended, joined, prepended})
        EXPECT_LT(s.capacity(), 1000) << qPrintable(s);
    EXPECT_EQ(deep.textView(), u"deep");
}

// The block lives while any text of it does: after the rows that read it are gone, after
// the arena itself is gone.
TEST(TextArena, TextsOutliveTheirRowsAndTheArena)
{
    Value kept;
    QString keptId;
    {
        QList<Record> rows;
        TextArena arena(1000);
        for (int i = 0; i < 50; ++i) {
            Record &row = rows.emplace_back(QStringLiteral("cars"), arena.value(std::string_view("id-" + std::to_string(i))).text());
            row.set(QStringLiteral("reg"), arena.value(std::string_view("LEB-15-" + std::to_string(i))));
        }
        arena.finish(rows);
        kept = rows[17].value(u"reg");
        keptId = rows[42].id;
        rows = {}; // as when the table is replaced
    }
    EXPECT_EQ(kept.textView(), u"LEB-15-17");
    EXPECT_EQ(keptId, u"id-42");
}

TEST(TextArena, LongTextsAndFullBlocksGetRoomOfTheirOwn)
{
    TextArena arena(TextArena::maxShared + 1);
    const std::string longer(size_t(TextArena::maxShared) + 1, 'x');
    const Value big = arena.value(std::string_view(longer));
    EXPECT_EQ(big.textView(), QString(QString::fromStdString(longer)));
    // The first block holds one text of the longest size; the next text needs a block of its own.
    const std::string longest(size_t(TextArena::maxShared), 'a');
    const Value a = arena.value(std::string_view(longest));
    const Value b = arena.value(std::string_view("b"));
    EXPECT_EQ(a.textView().size(), TextArena::maxShared);
    EXPECT_EQ(b.textView(), u"b");
    EXPECT_EQ(a.textView().count(u'a'), TextArena::maxShared);
}

// A block of the largest size, filled to its last characters: texts starting near the
// last offset a value can hold.
TEST(TextArena, TextsNearTheLastOffsetOfABlock)
{
    TextArena arena(qsizetype(Value::maxTextOffset) + 1);
    const qsizetype capacity = arena.blockCapacity();
    ASSERT_LE(capacity, qsizetype(Value::maxTextOffset) + 1);
    ASSERT_GT(capacity, qsizetype(Value::maxTextOffset) - 0xFFFF);
    QList<Value> values;
    QList<qsizetype> sizes;
    qsizetype left = capacity;
    for (;;) {
        const qsizetype n = std::min(TextArena::maxShared, left - 2) - 1; // leaves room for one more
        if (n < 1)
            break;
        values.append(arena.value(std::string_view(std::string(size_t(n), char('a' + values.size() % 26)))));
        sizes.append(n);
        left -= n + 1;
    }
    const Value last = arena.value(std::string_view("z"));          // at one of the last offsets
    const Value next = arena.value(std::string_view("next block")); // the block is full
    EXPECT_EQ(last.textView(), u"z");
    EXPECT_EQ(last.text().utf16()[1], u'\0');
    EXPECT_EQ(next.textView(), u"next block");
    for (const qsizetype i : {qsizetype(0), values.size() / 2, values.size() - 2, values.size() - 1}) {
        EXPECT_EQ(values[i].textView().size(), sizes[i]) << i;
        EXPECT_EQ(values[i].textView().count(QChar(char16_t(u'a' + i % 26))), sizes[i]) << i;
    }
}

// Should giving back the unused room move the block, every row follows it.
TEST(TextArena, RowsFollowABlockThatMoved)
{
    QList<Record> rows;
    {
        TextArena arena(1000);
        for (int i = 0; i < 3; ++i) {
            Record &row = rows.emplace_back(QStringLiteral("cars"), arena.value(std::string_view("id-" + std::to_string(i))).text());
            row.set(QStringLiteral("n"), Value(i));
            row.set(QStringLiteral("t"), arena.value(QStringView(u"t\u00e9xt")));
        }
    }
    using TextData = QTypedArrayData<char16_t>;
    auto *from = static_cast<TextData *>(rows[0].id.data_ptr().d_ptr());
    const qsizetype bytes = reinterpret_cast<char *>(rows[0].id.data_ptr().data()) - reinterpret_cast<char *>(from)
                            + from->alloc * qsizetype(sizeof(char16_t));
    // What a moving realloc does: the same bytes elsewhere, the old place freed.
    auto *to = static_cast<TextData *>(std::malloc(size_t(bytes)));
    std::memcpy(static_cast<void *>(to), static_cast<const void *>(from), size_t(bytes));
    TextArena::moveTexts(rows, from, to);
    std::free(from);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].id, QString::fromStdString("id-" + std::to_string(i)));
        EXPECT_EQ(rows[i].value(u"t").textView(), u"t\u00e9xt");
        EXPECT_EQ(rows[i].value(u"n"), Value(i));
    }
    rows[1].set(QStringLiteral("t"), Value(QStringLiteral("edited")));
    rows.removeFirst();
    EXPECT_EQ(rows.last().value(u"t").textView(), u"t\u00e9xt");
}
} // namespace
