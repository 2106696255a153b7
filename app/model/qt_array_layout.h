#pragma once

// Value and TextArena share the character blocks of QString and QByteArray directly: they
// take and drop references on a block's header, make strings over a block with
// DataPointer, write a block's capacity, and shrink a block with std::realloc. That relies on
// Qt's array header, which is not public interface. Every such assumption is stated here:
// at compile time where the compiler can tell, and by checkQtArrayLayout() at start-up
// where only the running Qt can (the program refuses to run when it does not hold).
// Checked with Qt 6.4.2 (Debian 12); the layout has been the same through Qt 6.8.

#include <QArrayData>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <type_traits>

static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 2, 0) && QT_VERSION < QT_VERSION_CHECK(7, 0, 0),
              "Value and TextArena know the array header of Qt 6 only");
// The header: a reference count, flags, then the capacity in elements; the elements follow
// it, aligned, in the same allocation.
static_assert(std::is_standard_layout_v<QArrayData>);
static_assert(offsetof(QArrayData, ref_) == 0);
static_assert(offsetof(QArrayData, alloc) == 2 * sizeof(int) || offsetof(QArrayData, alloc) == sizeof(void *));
static_assert(std::is_same_v<decltype(QArrayData::alloc), qsizetype>);
static_assert(sizeof(QTypedArrayData<char16_t>) == sizeof(QArrayData), "the typed header adds nothing");
static_assert(sizeof(QTypedArrayData<char>) == sizeof(QArrayData), "the typed header adds nothing");
// Strings hold their block, their first character and their size, and nothing else.
static_assert(sizeof(QString::DataPointer) == 3 * sizeof(void *));
static_assert(std::is_same_v<QString::DataPointer, QArrayDataPointer<char16_t>>);

// What the running Qt does, as checkQtArrayLayout() finds it.
struct QtArrayLayout {
    qptrdiff textHeader = 0;       // characters of a new block start this far after its header
    qptrdiff bytesHeader = 0;      // the same for a QByteArray's block
    bool capacityInHeader = false; // a block made for n characters says n (or more) in `alloc`
    bool countsOneOwner = false;   // a new block is held once; ref() and deref() count
    bool freshStringAtStart = false; // a string made from characters starts at its block's start
    bool adoptsDataPointer = false;  // a string made over a block shows that block's characters
    bool mallocBlocks = false;       // a block can be grown with std::realloc and freed by Qt
};

// The layout Value and TextArena were written for.
QtArrayLayout expectedQtArrayLayout();
// Measures the running Qt.
QtArrayLayout observeQtArrayLayout();
// How `observed` differs from what they were written for; empty when it does not.
QStringList qtArrayLayoutProblems(const QtArrayLayout &observed);
// The start-up check: the problems with the running Qt, empty when it is the layout known.
QStringList checkQtArrayLayout();
