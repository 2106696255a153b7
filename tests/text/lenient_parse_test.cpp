/*
 * Table-driven tests for the lenient parsers: parseDate, buildDate, parseNumber and
 * parsePlainNumber. parseDate gets ISO-like, day-and-month and worded dates, and buildDate's range
 * and calendar are checked. The number parsers get amounts with grouping, currency words and
 * parentheses, plus long or malformed input. Each case pairs a text with its expected value, and
 * an invalid date or NaN means the parser must give nothing.
 */
#include "text/lenient_parse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
struct DateCase {
    QString text;
    QDate expected; // invalid: nothing
};

// Makes gtest show the case as its quoted input text.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class ParseDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDate, ReadsTheDateOrNothing)
{
    const std::optional<QDate> got = parseDate(ValueParser{}, GetParam().text);
    if (GetParam().expected.isValid()) {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, GetParam().expected);
    } else {
        // The message is built only when the check fails, which is when got holds a date.
        EXPECT_FALSE(got.has_value()) << got->toString(Qt::ISODate).toStdString();
    }
}

const QDate none;

// Dashes, slashes and dots separate the parts. Impossible days or months and years below 1000 give
// nothing. A space, a no-break space or an ideographic space may come before a time, and a bare T
// may end the date. Extra digits, trailing letters and mixed separators are rejected.
INSTANTIATE_TEST_SUITE_P(
    Iso, ParseDate,
    ::testing::Values(DateCase{u"2025-03-05"_s, QDate(2025, 3, 5)}, DateCase{u"2025-3-5T10:00"_s, QDate(2025, 3, 5)},
                      DateCase{u" 2025-03-05 10:00:00 "_s, QDate(2025, 3, 5)},
                      DateCase{u"2025/03/05"_s, QDate(2025, 3, 5)}, DateCase{u"2025.3.5"_s, QDate(2025, 3, 5)},
                      DateCase{u"2025-02-30"_s, none}, DateCase{u"2025-13-01"_s, none},
                      DateCase{u"0999-01-01"_s, none},
                      // A spreadsheet's no-break space before the time.
                      DateCase{u"2025-03-05\u00A010:00"_s, QDate(2025, 3, 5)},
                      DateCase{u"2025/03/05\u00A010:00"_s, QDate(2025, 3, 5)},
                      // Each part has its count of digits, and only a time may follow.
                      DateCase{u"2025-03-05T"_s, QDate(2025, 3, 5)}, DateCase{u"2025.03.05T10"_s, QDate(2025, 3, 5)},
                      DateCase{u"2025-03-05\u300010:00"_s, QDate(2025, 3, 5)}, DateCase{u"2025-03-051"_s, none},
                      DateCase{u"20250-03-05"_s, none}, DateCase{u"2025-03-05x"_s, none}, DateCase{u"2025-003-05"_s, none},
                      DateCase{u"2025/03/05x"_s, none}, DateCase{u"2025-03/05"_s, none},
                      DateCase{QString(3000, u'0') + u'-', none}, DateCase{u"2025-"_s + QString(3000, u'1'), none},
                      // A lone surrogate leaves only the words to read.
                      DateCase{u"2025-03-05 "_s + QChar(0xD800), none},
                      DateCase{u"5 March 2025 "_s + QChar(0xD800), QDate(2025, 3, 5)}));

// The day comes first unless it cannot. 03/15 is 15 March because 15 is no month, while 12/11 is
// 12 November. Separators may mix, and a two-digit year such as 25 reads as 2025. One- or
// three-digit years, a T before the time or trailing characters give nothing.
INSTANTIATE_TEST_SUITE_P(
    DayAndMonth, ParseDate,
    ::testing::Values(DateCase{u"05/03/2025"_s, QDate(2025, 3, 5)}, DateCase{u"5-3-2025"_s, QDate(2025, 3, 5)},
                      DateCase{u"05.03.25"_s, QDate(2025, 3, 5)}, DateCase{u"5/3-2025"_s, QDate(2025, 3, 5)},
                      DateCase{u"03/15/2025"_s, QDate(2025, 3, 15)}, DateCase{u"12/11/2025"_s, QDate(2025, 11, 12)},
                      DateCase{u"15/03/25"_s, QDate(2025, 3, 15)}, DateCase{u"05/03/2025 14:30"_s, QDate(2025, 3, 5)},
                      DateCase{u"05/03/2025\u00A014:30"_s, QDate(2025, 3, 5)},
                      DateCase{u"13/13/2025"_s, none}, DateCase{u"31/04/2025"_s, none},
                      DateCase{u"29/02/2024"_s, QDate(2024, 2, 29)}, DateCase{u"29/02/2025"_s, none},
                      DateCase{u"5/3/999"_s, none}, DateCase{u"5/3/5"_s, none},
                      DateCase{u"5/3/2025T10:00"_s, none}, DateCase{u"005/3/2025"_s, none},
                      DateCase{u"5/3/20251"_s, none}, DateCase{u"5/3/2025x"_s, none},
                      DateCase{QString(3000, u'1') + u"/3/2025"_s, none}));

// Month names may be full, shortened such as Sept or Mar, or upper case. They may have an ordinal
// on the day and stand before or after it. The year needs four digits, and dash-joined words are
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseDate,
    ::testing::Values(DateCase{u"5 March 2025"_s, QDate(2025, 3, 5)}, DateCase{u"March 5, 2025"_s, QDate(2025, 3, 5)},
                      DateCase{u"5th Mar 2025"_s, QDate(2025, 3, 5)}, DateCase{u"Sept 21st 2025"_s, QDate(2025, 9, 21)},
                      DateCase{u"2025 MAY 1st"_s, QDate(2025, 5, 1)}, DateCase{u"31 April 2025"_s, none},
                      DateCase{u"March 2025"_s, none}, DateCase{u"Mar 5 25"_s, none}, DateCase{u"5-Mar-2025"_s, none},
                      DateCase{u""_s, none}, DateCase{u"   "_s, none}, DateCase{u"soon"_s, none},
                      DateCase{u"0000 5 March 2025"_s, none}));

TEST(BuildDate, RangeAndCalendar)
{
    // Years outside 1000 to 9999 and days past the month's end give nothing; 2100 is not a leap
    // year.
    EXPECT_EQ(buildDate(2025, 3, 5), QDate(2025, 3, 5));
    EXPECT_EQ(buildDate(1000, 1, 1), QDate(1000, 1, 1));
    EXPECT_EQ(buildDate(9999, 12, 31), QDate(9999, 12, 31));
    for (const auto &[y, m, d] : {std::tuple{999, 1, 1}, {10000, 1, 1}, {2025, 0, 1}, {2025, 13, 1}, {2025, 1, 0},
                                  {2025, 1, 32}, {2025, 4, 31}, {2100, 2, 29}})
        EXPECT_FALSE(buildDate(y, m, d).has_value()) << y << '-' << m << '-' << d;
    EXPECT_EQ(dateOrderText(DateOrder::Auto), u"DateOrder.auto"_s);
}

struct NumberCase {
    QString text;
    double expected; // NaN: not a number
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class ParseNumber : public ::testing::TestWithParam<NumberCase> {};

// signbit is compared as well, so "(0)" must give -0.0 and not 0.
TEST_P(ParseNumber, ReadsTheNumberOrNotANumber)
{
    const double got = parseNumber(GetParam().text);
    if (std::isnan(GetParam().expected)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, GetParam().expected);
        EXPECT_EQ(std::signbit(got), std::signbit(GetParam().expected));
    }
}

const double nan = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumber,
    ::testing::Values(
        NumberCase{u"Rs 1,500"_s, 1500}, NumberCase{u"1.234,56"_s, 1234.56}, NumberCase{u"1,234.56"_s, 1234.56},
        NumberCase{u"1,5"_s, 1.5}, NumberCase{u"1,50"_s, 1.5}, NumberCase{u"1,234"_s, 1234},
        NumberCase{u"2,345,678"_s, 2345678}, NumberCase{u"2.345.678"_s, nan}, NumberCase{u"(1,500)"_s, -1500},
        NumberCase{u"(Rs 200.50)"_s, -200.5}, NumberCase{u"-75"_s, -75}, NumberCase{u"+75"_s, 75},
        NumberCase{u"(-5)"_s, -5}, NumberCase{u"(0)"_s, -0.0}, NumberCase{u" 12.5 "_s, 12.5},
        NumberCase{u".5"_s, 0.5}, NumberCase{u"5."_s, 5}, NumberCase{u"abc"_s, nan}, NumberCase{u""_s, nan},
        NumberCase{u"  "_s, nan}, NumberCase{u",,"_s, 0}, NumberCase{u","_s, nan}, NumberCase{u"1-2"_s, nan},
        NumberCase{u"1e5"_s, 15}, NumberCase{u"12%"_s, 12},
        // A currency word with its full stop, and the "/-" after a whole amount.
        NumberCase{u"Rs. 1,500"_s, 1500}, NumberCase{u"Rs.1500.50"_s, 1500.5}, NumberCase{u"rs. 1.500,75"_s, 1500.75},
        NumberCase{u"-Rs. 500"_s, -500}, NumberCase{u"1,500/-"_s, 1500}, NumberCase{u"Rs. 1,500/-"_s, 1500},
        NumberCase{u"(Rs. 1,500/-)"_s, -1500},
        // Too many digits to hold is no number.
        NumberCase{QString(400, u'9'), nan},
        // The word before the full stop is letters of any script; the space around it ASCII.
        NumberCase{u"- Rs. 5"_s, -5}, NumberCase{u"-\u00A0Rs. 5"_s, -0.5}, NumberCase{u"\U0001D400. 5"_s, 5},
        NumberCase{u"\u0631\u0648. 5"_s, 5}, NumberCase{u"Rs 5."_s, 5}, NumberCase{u"1. 5"_s, 1.5},
        // Long runs of digits and signs.
        NumberCase{QString(3000, u'0') + u'-', nan}, NumberCase{QString(3000, u'1') + u".5"_s, nan},
        NumberCase{u"0."_s + QString(3000, u'0') + u'1', 0}, NumberCase{u"Rs. 5"_s + QChar(0xDC00), 0.5}));

// Unlike parseNumber, this takes only an optional sign, digits and one point. Empty text is 0, and
// overflow gives infinity rather than NaN. Exponents, commas, a leading space, or a lone sign or
// point give NaN.
TEST(ParsePlainNumber, CleanedTexts)
{
    EXPECT_EQ(parsePlainNumber(u""), 0.0);
    EXPECT_EQ(parsePlainNumber(u"-1234.5"), -1234.5);
    EXPECT_EQ(parsePlainNumber(u"+.25"), 0.25);
    EXPECT_EQ(parsePlainNumber(QString(u"0."_s + QString(400, u'0') + u"1"_s)), 0.0);
    for (const char16_t *bad : {u"1e5", u"1.2.3", u"-", u".", u"1,5", u" 1"})
        EXPECT_TRUE(std::isnan(parsePlainNumber(QStringView(bad)))) << QString::fromUtf16(bad).toStdString();
    EXPECT_TRUE(std::isinf(parsePlainNumber(QString(400, u'9'))));
}
} // namespace
