/*
 * Tests deviceId against an in-memory secure store: a new id is made once, written under the key
 * and returned again on later calls, and a separate store gets a different one. A parameterized
 * suite seeds the store with a value and checks whether it is kept or replaced by a new
 * well-formed id that is written back. A last test shows that a failing read counts as no value,
 * while a failing write ends in std::runtime_error.
 */
#include "store/secure_values.h"
#include "support/test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
const QString key = QStringLiteral("wq.device.v1");

bool wellFormedNew(const QString &id)
{
    // The anchored pattern must match the whole string, so a new id is exactly 32 letters, digits,
    // underscores or hyphens. It is static, so it is compiled once.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{32}")));
    return form.match(id).hasMatch();
}

TEST(DeviceId, MadeOnceAndStableAcrossCalls)
{
    MemorySecureStore store;
    const QString first = runTask(deviceId(store));
    EXPECT_TRUE(wellFormedNew(first)) << first.toStdString();
    EXPECT_EQ(store.entries.value(key), first);
    EXPECT_EQ(runTask(deviceId(store)), first);

    MemorySecureStore other;
    EXPECT_NE(runTask(deviceId(other)), first);
}

struct StoredCase {
    const char *stored;
    bool kept;
};

void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << '"' << c.stored << '"';
}

class StoredDeviceId : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredDeviceId, MalformedValuesAreReplaced)
{
    MemorySecureStore store;
    const QString stored = QString::fromUtf8(GetParam().stored);
    store.entries.insert(key, stored);
    const QString id = runTask(deviceId(store));
    if (GetParam().kept) {
        EXPECT_EQ(id, stored);
    } else {
        EXPECT_TRUE(wellFormedNew(id)) << id.toStdString();
        EXPECT_EQ(store.entries.value(key), id);
    }
}

// The first two cases bracket the shortest kept value: 21 characters are replaced and 22 are kept.
// The '=' and newline cases show that a character outside the set makes a value be replaced.
INSTANTIATE_TEST_SUITE_P(Values, StoredDeviceId,
                         ::testing::Values(StoredCase{"abcdefghijklmnopqrstu", false},       // 21 characters
                                           StoredCase{"abcdefghijklmnopqrstuv", true},       // 22
                                           StoredCase{"abcdefghijklmnopqrstuvwxyz0123=", false},
                                           StoredCase{"abcdefghijklmnopqrstuvwxyz0123\n", false},
                                           StoredCase{"AZaz09_-AZaz09_-AZaz09_-AZaz09_-", true},
                                           StoredCase{"", false}));

TEST(DeviceId, AnUnreadableStoreReadsAsAbsentButAFailedWriteFails)
{
    MemorySecureStore store;
    store.entries.insert(key, QStringLiteral("AZaz09_-AZaz09_-AZaz09_-AZaz09_-"));
    store.failReads = true;
    // The entry exists, but with failReads set the read still yields no value.
    EXPECT_FALSE(runTask(secureRead(store, key)).has_value());
    const QString id = runTask(deviceId(store));
    EXPECT_NE(id, u"AZaz09_-AZaz09_-AZaz09_-AZaz09_-");
    // The write still succeeds, so the stored value is replaced by the new id.
    EXPECT_EQ(store.entries.value(key), id);

    MemorySecureStore broken;
    broken.failWrites = true;
    EXPECT_THROW(runTask(deviceId(broken)), std::runtime_error);
}
} // namespace
