/*
 * Checks that the running Qt matches the array layout the values were written for: the live check
 * reports no problems, and the observed header sizes equal the expected ones. A second test
 * changes one observed property at a time and requires exactly one problem whose text names that
 * property.
 */
#include "model/qt_array_layout.h"

#include <gtest/gtest.h>

TEST(QtArrayLayout, TheRunningQtIsTheLayoutValuesWereWrittenFor)
{
    EXPECT_EQ(checkQtArrayLayout(), QStringList());
    const QtArrayLayout observed = observeQtArrayLayout();
    EXPECT_EQ(observed.textHeader, expectedQtArrayLayout().textHeader);
    EXPECT_EQ(observed.bytesHeader, expectedQtArrayLayout().bytesHeader);
}

TEST(QtArrayLayout, EachDifferenceIsNamed)
{
    using Change = void (*)(QtArrayLayout &);
    // Each change pairs with a phrase that the single resulting problem text must contain.
    const std::pair<Change, const char *> changes[] = {
        {[](QtArrayLayout &l) { l.textHeader += 8; }, "text blocks have a header of"},
        {[](QtArrayLayout &l) { l.bytesHeader = 32; }, "byte blocks have a header of"},
        {[](QtArrayLayout &l) { l.capacityInHeader = false; }, "capacity"},
        {[](QtArrayLayout &l) { l.countsOneOwner = false; }, "reference count"},
        {[](QtArrayLayout &l) { l.freshStringAtStart = false; }, "start of its block"},
        {[](QtArrayLayout &l) { l.adoptsDataPointer = false; }, "made over a block"},
        {[](QtArrayLayout &l) { l.mallocBlocks = false; }, "realloc"},
    };
    for (const auto &[change, named] : changes) {
        // Starts from the observed layout every time, so only one property differs per case.
        QtArrayLayout layout = observeQtArrayLayout();
        change(layout);
        const QStringList problems = qtArrayLayoutProblems(layout);
        ASSERT_EQ(problems.size(), 1) << named;
        EXPECT_TRUE(problems.first().contains(QLatin1String(named))) << problems.first().toStdString();
    }
}
