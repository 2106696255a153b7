#pragma once

// The process's memory as the kernel and the allocator see it (Linux, glibc).

#include <QtGlobal>

struct MemorySample {
    qint64 rss = 0;  // resident now (VmRSS)
    qint64 peak = 0; // resident at most since the last resetPeak (VmHWM)
    qint64 heap = 0; // bytes the allocator has handed out and not been given back
};

MemorySample sampleMemory();
// Starts VmHWM again from the present resident size.
void resetPeak();
