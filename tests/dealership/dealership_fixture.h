/*
 * Shared fixture for the dealership tests: it pins "today" through a fixed clock, offers a put
 * helper that stores a record and returns it, and teaches gtest how to print QString, Value and
 * QDate in failure messages.
 */
#pragma once

#include "model/accessors.h"
#include "model/clock.h"
#include "model/record_store.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>

using namespace Qt::StringLiterals;

// These overloads let gtest print readable text for these types in failed assertions.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const Value &v, std::ostream *os)
{
    *os << v.textForm().toStdString();
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

// A store with a fixed "today" of 5 March 2025, 10:00 local time.
class DealershipTest : public ::testing::Test {
protected:
    static inline const QDate today{2025, 3, 5};

    void SetUp() override { clock.emplace(Clock::fixedAt(QDateTime(today, QTime(10, 0)))); }
    void TearDown() override { clock.reset(); }
    // Tests call emplace again to move "today", and TearDown drops the scope after each test.
    std::optional<Clock::Scope> clock;

    Record put(const QString &collection, const QString &id, Values values = {})
    {
        Record r(collection, id, std::move(values));
        store.putRecord(r);
        return r;
    }
    // Returns the ISO date n days before today, so a negative n gives a future date.
    static QString daysAgo(int n) { return isoDate(today.addDays(-n)); }

    RecordStore store;
};
