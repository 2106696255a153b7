/*
 * Declares the registry and check macros for host programs built without GoogleTest. Registration
 * runs during static initialisation, before main, through the constructor of a static object that
 * TEST_CASE defines next to each case function. Checks never return from the case; they only
 * report through noteFailure, which check_main.cpp defines.
 */
#pragma once

// A small test runner for the Windows host's programs, which are built without GoogleTest.
// Each TEST_CASE registers itself; CHECK notes a failure and goes on.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct TestCase {
    const char *name;
    void (*run)();
};

// A function-local static, so registrations made from other files' static initialisers never run
// before the vector exists.
std::vector<TestCase> &testCases();
void noteFailure(const char *file, int line, const std::string &what);

struct TestRegistration {
    TestRegistration(const char *name, void (*run)()) { testCases().push_back({name, run}); }
};

// The function is declared first so the registration object can take its address before the body
// that follows the macro defines it.
#define TEST_CASE(name)                                              \
    static void name();                                              \
    static const TestRegistration name##Registration(#name, name); \
    static void name()

#define CHECK(condition)                                          \
    do {                                                          \
        if (!(condition))                                         \
            noteFailure(__FILE__, __LINE__, "CHECK(" #condition ")"); \
    } while (false)

// Each operand is evaluated once into a reference, so side effects in the arguments happen once;
// the message shows both expressions' source text, not their values.
#define CHECK_EQ(actual, expected)                                                              \
    do {                                                                                       \
        const auto &checkActual = (actual);                                                    \
        const auto &checkExpected = (expected);                                                \
        if (!(checkActual == checkExpected))                                                   \
            noteFailure(__FILE__, __LINE__, "CHECK_EQ(" #actual ", " #expected ")");           \
    } while (false)
