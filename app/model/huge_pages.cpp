/*
 * On Linux, advises huge pages for only the 2 MiB-aligned whole pages inside a range; elsewhere it
 * does nothing.
 */
#include "model/huge_pages.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void adviseHugePages(void *begin, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr huge = quintptr(2) << 20;
    const quintptr from = (quintptr(begin) + huge - 1) & ~(huge - 1);
    const quintptr to = (quintptr(begin) + quintptr(bytes)) & ~(huge - 1);
    if (bytes > 0 && from < to)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}
