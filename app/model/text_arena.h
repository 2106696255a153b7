#pragma once

#include "model/record.h"
#include "model/value.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <string_view>

// The texts read from one stored document, their characters one after another in one
// block, each with its terminator: a loaded text costs its characters instead of an
// allocation of its own (a load reads hundreds of thousands of them). Every text holds a
// reference on its block, so a block lives while any of its texts does. Only values share
// a block: as a QString a text is a copy of its own (see Value::text). Filled by one
// thread.
class TextArena {
public:
    // Texts longer than this get a string of their own.
    static constexpr qsizetype maxShared = 4096;

    // Blocks of room for about this many characters (the bytes of a document bound the
    // characters of its texts), at most Value::maxTextOffset + 1.
    explicit TextArena(qsizetype capacity);
    ~TextArena();
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // The characters a block has room for (texts with their terminators).
    qsizetype blockCapacity() const { return m_blockCapacity; }

    // The text of plain ASCII bytes, or of characters.
    Value value(std::string_view ascii);
    Value value(QStringView text);

    // Gives the room not used back to the system; should the block have moved, the texts
    // of the rows are pointed at its new place. Nothing may be added after.
    void finish(QList<Record> &rows);

    // For a block that moved from `from` to `to`: the ids and text values of the rows that
    // shared it share the same characters of `to` (the references move with them). An id
    // shares a block only when it is the block's first text.
    static void moveTexts(QList<Record> &rows, const QArrayData *from, QArrayData *to);

private:
    using TextData = QTypedArrayData<char16_t>;

    char16_t *room(qsizetype n); // for n characters and the terminator; the block has it after
    Value shared(qsizetype start, qsizetype n);

    TextData *m_block = nullptr; // with a reference of the arena's own
    char16_t *m_chars = nullptr;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
    qsizetype m_blockCapacity;
};
