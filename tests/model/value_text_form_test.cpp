/*
 * Pins down the one text form of Value through a parameterised suite, and the rules of Value
 * equality. Whole doubles keep a ".0" and integers print without a fraction. Doubles switch to
 * exponent form from 1e21 upward and below 0.000001, and non-finite values print as NaN and
 * Infinity.
 */
#include "model/accessors.h"
#include "model/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct TextFormCase {
    Value value;
    const char *expected;
};

class TextForm : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(TextForm, MatchesTheOneTextForm)
{
    EXPECT_EQ(GetParam().value.textForm(), QString::fromUtf8(GetParam().expected));
}

// 9007199254740993 is above 2^53 and would lose its last digit as a double, so its case proves
// integers print at full width. -0.0 keeps its sign. 123456789012345680000.0 stays plain because
// it is below 1e21.
INSTANTIATE_TEST_SUITE_P(
    Values, TextForm,
    ::testing::Values(TextFormCase{Value(1500.0), "1500.0"}, TextFormCase{Value(12.5), "12.5"},
                      TextFormCase{Value(7), "7"}, TextFormCase{Value(qint64(-42)), "-42"},
                      TextFormCase{Value(true), "true"}, TextFormCase{Value(false), "false"},
                      TextFormCase{Value(), ""}, TextFormCase{Value(QStringLiteral(" a ")), " a "},
                      TextFormCase{Value(0.1 + 0.2), "0.30000000000000004"}, TextFormCase{Value(-0.0), "-0.0"},
                      TextFormCase{Value(0.0), "0.0"}, TextFormCase{Value(1e21), "1e+21"},
                      TextFormCase{Value(1.5e22), "1.5e+22"}, TextFormCase{Value(1e-7), "1e-7"},
                      TextFormCase{Value(2.5e-7), "2.5e-7"}, TextFormCase{Value(0.000001), "0.000001"},
                      TextFormCase{Value(123456789012345680000.0), "123456789012345680000.0"},
                      TextFormCase{Value(-1234.5678), "-1234.5678"}, TextFormCase{Value(100.0), "100.0"},
                      TextFormCase{Value(4.5555555555555556e19), "45555555555555560000.0"},
                      TextFormCase{Value(-9.87e-5), "-0.0000987"}, TextFormCase{Value(1.7976931348623157e308), "1.7976931348623157e+308"},
                      TextFormCase{Value(qint64(9007199254740993)), "9007199254740993"},
                      TextFormCase{Value(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
                      TextFormCase{Value(std::nan("")), "NaN"}, TextFormCase{Value(-INFINITY), "-Infinity"}));

// An int and a double are equal when their numbers are. A text never equals a number or a boolean
// spelled the same way. nullptr builds the same null as the default Value, while an empty QString
// is not null.
TEST(ValueEquality, NumbersCompareByValueAndTextsOnlyWithTexts)
{
    EXPECT_EQ(Value(5), Value(5.0));
    EXPECT_NE(Value(5), Value(QStringLiteral("5")));
    EXPECT_NE(Value(QStringLiteral("true")), Value(true));
    EXPECT_EQ(Value(), Value(nullptr));
    EXPECT_NE(Value(), Value(QString()));
}
} // namespace
