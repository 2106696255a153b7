/*
 * Defines the registry and the failure reporter, and a main that runs the cases in registration
 * order, counting a case as failed when any check inside it called noteFailure.
 */
#include "check.h"

#include <cstring>

namespace {
// Zeroed before each case; noteFailure raises it, which is how main learns that a case failed.
int failuresInCase = 0;
}

std::vector<TestCase> &testCases()
{
    static std::vector<TestCase> cases;
    return cases;
}

void noteFailure(const char *file, int line, const std::string &what)
{
    ++failuresInCase;
    std::printf("  %s:%d: %s failed\n", file, line, what.c_str());
    // Flushed at once so the message is already written out if the case later crashes.
    std::fflush(stdout);
}

// Runs every case, or those whose name holds the first argument.
int main(int argc, char **argv)
{
    int passed = 0;
    int failed = 0;
    for (const TestCase &test : testCases()) {
        if (argc > 1 && !std::strstr(test.name, argv[1]))
            continue;
        failuresInCase = 0;
        std::printf("%s\n", test.name);
        std::fflush(stdout);
        test.run();
        if (failuresInCase == 0) {
            ++passed;
        } else {
            ++failed;
            std::printf("%s FAILED\n", test.name);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // Exit code 1 also when no case matched the filter, so a mistyped filter does not pass as
    // success.
    return failed == 0 && passed > 0 ? 0 : 1;
}
