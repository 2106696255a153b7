#pragma once

// Lenient reading of the dates and numbers that people type or that imported files hold:
// currency texts, thousands separators, a decimal comma, brackets for negative amounts,
// ISO, day-first or month-first dates and dates with month names.

#include <QDate>
#include <QString>

#include <optional>

// The order of day and month; `Auto` decides it for each text.
enum class DateOrder { Auto };
// "DateOrder.auto".
QString dateOrderText(DateOrder order);

struct ValueParser {
    DateOrder dateOrder = DateOrder::Auto;
};

// A calendar date, or nothing when the text holds none.
std::optional<QDate> parseDate(const ValueParser &parser, QStringView text);
// The rules after the numeric day/month/year forms: year/month/day with "/" or ".", then
// month words. Expects trimmed text.
std::optional<QDate> parseFreeTextDate(const ValueParser &parser, QStringView text);
// The date when 1000 <= year <= 9999 and the month has that day; else nothing.
std::optional<QDate> buildDate(int year, int month, int day);

// A number, or not-a-number when the text holds none.
double parseNumber(QStringView text);
// A cleaned text ("-1234.5"): 0 for the empty text, else its value or not-a-number.
double parsePlainNumber(QStringView text);
