#include "model/text_arena.h"

#include "model/fresh_memory.h"
#include "model/qt_array_layout.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
// Room for about this many characters in a block. A large block is made a whole number of
// 2 MiB stretches with the allocator's and the block's headers, which the system maps
// aligned, so that its first stretch gets a huge page too.
qsizetype capacityFor(qsizetype wanted)
{
    constexpr qsizetype stretch = qsizetype(2) << 20;
    constexpr qsizetype headers = 64;
    constexpr qsizetype most = qsizetype(Value::maxTextOffset) + 1;
    qsizetype capacity = std::clamp<qsizetype>(wanted, TextArena::maxShared + 1, most);
    if (capacity * 2 < stretch)
        return capacity;
    capacity = ((capacity * 2 + headers + stretch - 1) / stretch * stretch - headers) / 2;
    return capacity > most ? capacity - stretch / 2 : capacity;
}
} // namespace

TextArena::TextArena(qsizetype capacity) : m_blockCapacity(capacityFor(capacity)) {}

TextArena::~TextArena()
{
    if (m_block && !m_block->deref())
        TextData::deallocate(m_block);
}

char16_t *TextArena::room(qsizetype n)
{
    if (m_block && m_used + n + 1 <= m_capacity)
        return m_chars + m_used;
    // The block is full (to within one text): its texts keep it, the next ones get a new one.
    if (m_block && !m_block->deref())
        TextData::deallocate(m_block);
    auto [block, chars] = TextData::allocate(m_blockCapacity);
    if (!block)
        throw std::bad_alloc();
    m_block = block;
    m_chars = chars;
    m_used = 0;
    m_capacity = m_blockCapacity;
    adviseHugePages(m_chars, m_capacity * qsizetype(sizeof(char16_t)));
    return m_chars;
}

Value TextArena::shared(qsizetype start, qsizetype n)
{
    m_chars[start + n] = u'\0'; // as in every QString
    m_used = start + n + 1;
    m_block->ref();
    Value v;
    v.m_kind = Value::Kind::Text;
    v.m_u.data = m_block;
    v.m_size = quint32(n);
    v.setOffset(quint32(start));
    return v;
}

Value TextArena::value(std::string_view ascii)
{
    const qsizetype n = qsizetype(ascii.size());
    if (n == 0)
        return Value(QString());
    if (n > maxShared)
        return Value(QString::fromLatin1(ascii.data(), n));
    char16_t *to = room(n);
    for (qsizetype i = 0; i < n; ++i)
        to[i] = char16_t(static_cast<unsigned char>(ascii[size_t(i)]));
    return shared(to - m_chars, n);
}

Value TextArena::value(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return Value(QString());
    if (n > maxShared)
        return Value(text.toString());
    char16_t *to = room(n);
    std::copy_n(text.utf16(), n, to);
    return shared(to - m_chars, n);
}

void TextArena::finish(QList<Record> &rows)
{
    if (!m_block || m_used == m_capacity)
        return;
    // The block is one allocation (QArrayData::allocate): its header, then the characters.
    const qsizetype header = reinterpret_cast<char *>(m_chars) - reinterpret_cast<char *>(m_block);
    auto *shrunk = static_cast<TextData *>(std::realloc(m_block, size_t(header) + size_t(m_used) * sizeof(char16_t)));
    if (!shrunk)
        return; // the block stays as it was
    shrunk->alloc = m_used;
    if (shrunk != m_block)
        moveTexts(rows, m_block, shrunk);
    m_block = shrunk;
    m_chars = reinterpret_cast<char16_t *>(reinterpret_cast<char *>(shrunk) + header);
    m_capacity = m_used;
}

void TextArena::moveTexts(QList<Record> &rows, const QArrayData *from, QArrayData *to)
{
    // Only addresses of the old block are compared: its memory may be gone.
    auto *target = static_cast<TextData *>(to);
    const qptrdiff header = reinterpret_cast<const char *>(TextData::dataStart(target, alignof(TextData::AlignmentDummy)))
        - reinterpret_cast<const char *>(target);
    const quintptr oldChars = quintptr(from) + quintptr(header);
    char16_t *newChars = TextData::dataStart(target, alignof(TextData::AlignmentDummy));
    for (Record &row : rows) {
        QString::DataPointer &id = row.id.data_ptr();
        if (id.d_ptr() == from) {
            const qsizetype at = qsizetype((quintptr(id.data()) - oldChars) / sizeof(char16_t));
            const qsizetype size = id.size;
            // The reference the id held moved with the block: adopt it, release nothing.
            new (&row.id) QString(QString::DataPointer(target, newChars + at, size));
        }
        for (qsizetype i = 0; i < row.values.size(); ++i) {
            Value &v = const_cast<Value &>(row.values.valueAt(i));
            if (v.isText() && v.m_u.data == from)
                v.m_u.data = to;
        }
    }
}
