// The language choice and the device id where no keyring runs: kept in an owner-only file
// of the data folder and read back by the next start; secrets never go there.

#include "store/local_values_secure_store.h"
#include "store/secure_values.h"
#include "support/test_util.h"
#include "text/language.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const QString secretKey = u"wq.sync.k.v1"_s;

class LocalValues : public ::testing::Test {
protected:
    // A store as the program makes one, over a keyring that is not running unless told.
    std::unique_ptr<LocalValuesSecureStore> open(bool keyringRuns = false)
    {
        auto ring = std::make_unique<MemorySecureStore>();
        ring->unavailable = !keyringRuns;
        keyring = ring.get();
        return std::make_unique<LocalValuesSecureStore>(std::move(ring), u"storetest"_s,
                                                        QSet<QString>{languageStoreKey, deviceIdStoreKey});
    }
    QString file() const { return root.path() + u"/storetest/local-values.json.json"_s; }
    QByteArray fileBytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
    DataRootScope dataRoot{root.path()};
    MemorySecureStore *keyring = nullptr;
};

TEST_F(LocalValues, KeptInAnOwnerOnlyFileAndReadBackAtTheNextStart)
{
    QString id;
    {
        auto store = open();
        EXPECT_FALSE(runTask(store->read(languageStoreKey)).has_value());
        runTask(store->write(languageStoreKey, u"ur"_s));
        id = runTask(deviceId(*store));
    }
    ASSERT_TRUE(QFile::exists(file()));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(file()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto next = open();
    EXPECT_EQ(runTask(next->read(languageStoreKey)), u"ur"_s);
    EXPECT_EQ(runTask(deviceId(*next)), id);

    // The keyring's own value comes first once it runs again, and a value it takes leaves the file.
    auto later = open(true);
    keyring->entries.insert(deviceIdStoreKey, u"AZaz09_-AZaz09_-AZaz09_-AZaz09_-"_s);
    EXPECT_EQ(runTask(deviceId(*later)), u"AZaz09_-AZaz09_-AZaz09_-AZaz09_-"_s);
    runTask(later->write(languageStoreKey, u"de"_s));
    EXPECT_EQ(keyring->entries.value(languageStoreKey), u"de"_s);
    EXPECT_FALSE(fileBytes().contains("wq.lang.v1"));
    EXPECT_EQ(runTask(open()->read(languageStoreKey)), std::nullopt);
}

// As the program starts twice on a desktop without a keyring: the second start has the choice.
TEST_F(LocalValues, TheLanguageChoiceOutlivesARestart)
{
    for (const bool first : {true, false}) {
        resetLanguageState();
        const SecureStoreScope scope(open());
        runTask(initLanguage());
        if (first)
            runTask(setLanguage(u"ur"_s));
        else
            EXPECT_EQ(currentLanguage(), u"ur"_s);
    }
    resetLanguageState();
}

TEST_F(LocalValues, SecretsGoToTheKeyringOnly)
{
    auto store = open();
    EXPECT_THROW(runTask(store->write(secretKey, u"c2VjcmV0"_s)), SecureStoreUnavailable);
    EXPECT_THROW(runTask(store->read(secretKey)), SecureStoreUnavailable);
    EXPECT_FALSE(QFile::exists(file()));
    runTask(store->write(languageStoreKey, u"fr"_s));
    EXPECT_THROW(runTask(store->write(secretKey, u"c2VjcmV0"_s)), SecureStoreUnavailable);
    EXPECT_FALSE(fileBytes().contains("c2VjcmV0"));

    auto running = open(true);
    runTask(running->write(secretKey, u"c2VjcmV0"_s));
    EXPECT_EQ(keyring->entries.value(secretKey), u"c2VjcmV0"_s);
    EXPECT_FALSE(fileBytes().contains("c2VjcmV0"));
}

// A file we did not write is left as it is: nothing is read from it and nothing replaces it.
TEST_F(LocalValues, AForeignFileIsKept)
{
    ASSERT_TRUE(QDir().mkpath(root.path() + u"/storetest"_s));
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"wq.lang.v1\": \"fr\"");
    }
    auto store = open();
    EXPECT_FALSE(runTask(store->read(languageStoreKey)).has_value());
    EXPECT_THROW(runTask(store->write(languageStoreKey, u"de"_s)), std::runtime_error);
    EXPECT_EQ(fileBytes(), QByteArray("{\"wq.lang.v1\": \"fr\""));
}
} // namespace
