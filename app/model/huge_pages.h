#pragma once

#include <QtGlobal>

// Asks the system to back the whole 2 MiB pages inside [begin, begin + bytes) with huge
// pages, before they are first touched: a load fills tens of MiB of fresh memory, and
// first touch of it costs far more in 4 KiB pages. Only a hint: nothing happens where the
// system has no such pages or the range holds none.
void adviseHugePages(void *begin, qsizetype bytes);
