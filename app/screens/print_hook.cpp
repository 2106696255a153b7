/*
 * Holds the single installed print flow in a function-local static that the setter replaces and
 * the getter returns.
 */
#include "screens/print_hook.h"

namespace {
PrintDocumentFunction &installed()
{
    static PrintDocumentFunction f;
    return f;
}
} // namespace

void setPrintDocumentFunction(PrintDocumentFunction print)
{
    installed() = std::move(print);
}

const PrintDocumentFunction &printDocumentFunction()
{
    return installed();
}
