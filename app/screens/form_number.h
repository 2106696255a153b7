#pragma once

#include <QStringView>

// Reads a number as typed into a form: currency texts, thousands separators, a decimal
// comma and brackets for negative amounts are understood. NaN when the text holds no number.
double readTypedNumber(QStringView text);
