#include "model/fresh_memory.h"

#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void adviseHugePages(void *begin, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr page = 4096;
    constexpr quintptr stretch = quintptr(2) << 20;
    if (bytes < qsizetype(stretch))
        return;
    // Whole small pages: a huge page needs its whole stretch advised, as the first and last
    // stretch of a block that fills a mapping aligned to 2 MiB are.
    const quintptr from = quintptr(begin) & ~(page - 1);
    const quintptr to = (quintptr(begin) + quintptr(bytes) + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    // The allocator has written its header into the first small page of such a block, which
    // keeps that stretch in small pages for good unless it is made a huge page now.
#ifndef MADV_COLLAPSE
    constexpr int MADV_COLLAPSE = 25;
#endif
    if (from % stretch == 0)
        madvise(reinterpret_cast<void *>(from), stretch, MADV_COLLAPSE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}

char *FreshMemory::allocate(qsizetype bytes)
{
    release();
    if (bytes <= 0)
        return nullptr;
#ifdef Q_OS_LINUX
    // Whole 2 MiB stretches, which the system aligns so: the last one is as cheap as the
    // others, and the part not used is never touched.
    constexpr qsizetype stretch = qsizetype(2) << 20;
    const qsizetype mapped = (bytes + stretch - 1) / stretch * stretch;
    void *p = mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    m_data = static_cast<char *>(p);
    m_size = mapped;
    adviseHugePages(m_data, m_size);
#else
    m_data = static_cast<char *>(std::malloc(size_t(bytes)));
    m_size = m_data ? bytes : 0;
#endif
    return m_data;
}

void FreshMemory::release()
{
    if (!m_data)
        return;
#ifdef Q_OS_LINUX
    munmap(m_data, size_t(m_size));
#else
    std::free(m_data);
#endif
    m_data = nullptr;
    m_size = 0;
}
