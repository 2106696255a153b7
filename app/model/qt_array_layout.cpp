/*
 * Measures how the running Qt lays out and manages its array blocks, and compares that with the
 * layout Value and TextArena assume. observeQtArrayLayout allocates a text block, reads its header
 * size, capacity and reference count, makes a QString over it, grows it with realloc and frees it,
 * then inspects a newly built QString and QByteArray. A probe that cannot run leaves its field
 * false or zero. qtArrayLayoutProblems turns each mismatch into one sentence, and
 * checkQtArrayLayout runs both steps.
 */
#include "model/qt_array_layout.h"

#include <QByteArray>

#include <cstdlib>

namespace {
using TextData = QTypedArrayData<char16_t>;
using BytesData = QTypedArrayData<char>;

// The element pointer's distance in bytes from the block, which is the header size, padding
// included.
template<class Data>
qptrdiff measuredHeader(Data *block, const void *chars)
{
    return reinterpret_cast<const char *>(chars) - reinterpret_cast<const char *>(block);
}

// A block's elements follow its header, which is padded to the header's own alignment.
constexpr qptrdiff expectedHeader =
    qptrdiff((sizeof(QArrayData) + alignof(QArrayData) - 1) / alignof(QArrayData) * alignof(QArrayData));
} // namespace

QtArrayLayout expectedQtArrayLayout()
{
    QtArrayLayout layout;
    // On a 64-bit build QArrayData is a 4-byte count, 4 bytes of flags and an 8-byte capacity,
    // aligned to 8, so both headers are expected to be 16 bytes.
    layout.textHeader = expectedHeader;
    layout.bytesHeader = expectedHeader;
    layout.capacityInHeader = true;
    layout.countsOneOwner = true;
    layout.freshStringAtStart = true;
    layout.adoptsDataPointer = true;
    layout.mallocBlocks = true;
    return layout;
}

QtArrayLayout observeQtArrayLayout()
{
    QtArrayLayout layout;
    constexpr qsizetype n = 40;

    auto [block, chars] = TextData::allocate(n);
    // When allocation fails, every flag stays false and both headers stay 0, so the start-up check
    // reports every item.
    if (!block)
        return layout;
    layout.textHeader = measuredHeader(block, chars);
    layout.capacityInHeader = block->alloc >= n;
    // A new block must be unshared, then shared after one more ref(), and deref() must return true
    // because a reference remains; the && chain stops at the first step that fails.
    layout.countsOneOwner = !block->isShared() && block->ref() && block->isShared() && block->deref();

    // A string over the block adopts one reference and shows the block's characters.
    for (qsizetype i = 0; i < n; ++i)
        chars[i] = char16_t(u'a' + i % 26);
    // The last character is a terminator, so the string over the block holds n - 1 = 39
    // characters.
    chars[n - 1] = u'\0';
    // This is the reference the string adopts; destroying the string releases it.
    block->ref();
    {
        const QString over(QString::DataPointer(block, chars, n - 1));
        layout.adoptsDataPointer = over.constData() == reinterpret_cast<const QChar *>(chars) && over.size() == n - 1
            && over.startsWith(u"abc") && block->isShared();
    }
    // Checked after the string's scope has closed: dropping the string must have brought the block
    // back to a single owner.
    layout.adoptsDataPointer = layout.adoptsDataPointer && !block->isShared();

    // Qt allocates blocks with malloc and frees them with free: a block grown with realloc
    // is still one Qt can free.
    const qsizetype header = layout.textHeader;
    // Grown to the header plus 80 characters; if realloc fails, the old block is still valid and
    // is released in the else branch.
    auto *grown = static_cast<TextData *>(std::realloc(block, size_t(header) + size_t(2 * n) * sizeof(char16_t)));
    if (grown) {
        // realloc does not touch the header, so the new capacity is written by hand.
        grown->alloc = 2 * n;
        auto *grownChars = reinterpret_cast<char16_t *>(reinterpret_cast<char *>(grown) + header);
        layout.mallocBlocks = grownChars[0] == u'a' && grownChars[1] == u'b'
            && TextData::dataStart(grown, alignof(TextData::AlignmentDummy)) == grownChars;
        // deref() returns false only when the last reference goes, and only then is the block
        // freed.
        if (!grown->deref())
            TextData::deallocate(grown);
    } else if (!block->deref()) {
        TextData::deallocate(block);
    }

    // A string made from characters starts at the start of its block.
    const char16_t some[] = u"fresh text";
    // 10 is the length of some without its terminator.
    QString fresh(reinterpret_cast<const QChar *>(some), 10);
    auto &dp = fresh.data_ptr();
    layout.freshStringAtStart = dp.d_ptr() && dp.data() == TextData::dataStart(dp.d_ptr(), alignof(TextData::AlignmentDummy));

    QByteArray bytes("fresh bytes", 11);
    auto &bp = bytes.data_ptr();
    // Without a block, bytesHeader stays 0 and is reported as a mismatch.
    if (bp.d_ptr())
        layout.bytesHeader = measuredHeader(bp.d_ptr(), bp.data());
    // The flag holds only when both the string and the byte array start at their block's start.
    layout.freshStringAtStart = layout.freshStringAtStart && bp.d_ptr()
        && bp.data() == BytesData::dataStart(bp.d_ptr(), alignof(BytesData::AlignmentDummy));
    return layout;
}

QStringList qtArrayLayoutProblems(const QtArrayLayout &observed)
{
    const QtArrayLayout expected = expectedQtArrayLayout();
    QStringList problems;
    if (observed.textHeader != expected.textHeader)
        problems.append(QStringLiteral("text blocks have a header of %1 bytes, not %2")
                            .arg(observed.textHeader)
                            .arg(expected.textHeader));
    if (observed.bytesHeader != expected.bytesHeader)
        problems.append(QStringLiteral("byte blocks have a header of %1 bytes, not %2")
                            .arg(observed.bytesHeader)
                            .arg(expected.bytesHeader));
    if (!observed.capacityInHeader)
        problems.append(QStringLiteral("a block's header does not hold its capacity"));
    if (!observed.countsOneOwner)
        problems.append(QStringLiteral("a block's reference count does not count its owners"));
    if (!observed.freshStringAtStart)
        problems.append(QStringLiteral("a new string does not start at the start of its block"));
    if (!observed.adoptsDataPointer)
        problems.append(QStringLiteral("a string made over a block does not show and hold it"));
    if (!observed.mallocBlocks)
        problems.append(QStringLiteral("blocks cannot be grown with realloc"));
    return problems;
}

QStringList checkQtArrayLayout()
{
    return qtArrayLayoutProblems(observeQtArrayLayout());
}
