#pragma once

#include <QtGlobal>

// Asks the system to back the memory of [begin, begin + bytes) with huge pages, before it
// is first touched: a load fills tens of MiB of fresh memory, and first touch of it costs
// far more in 4 KiB pages. Only a hint: nothing happens where the system has no such
// pages, or for 2 MiB stretches whose memory was touched before.
void adviseHugePages(void *begin, qsizetype bytes);

// One large buffer straight from the system, in huge pages where there are: never the
// memory of a block freed before (already touched, so in small pages for good), and
// freeing it leaves the allocator's choices for later large blocks as they were.
class FreshMemory {
public:
    FreshMemory() = default;
    ~FreshMemory() { release(); }
    FreshMemory(const FreshMemory &) = delete;
    FreshMemory &operator=(const FreshMemory &) = delete;

    // Room for this many bytes, in place of what was there; nullptr when there is none.
    char *allocate(qsizetype bytes);
    void release();
    char *data() const { return m_data; }

private:
    char *m_data = nullptr;
    qsizetype m_size = 0;
};
