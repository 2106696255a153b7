/*
 * Tests how the language is chosen. It covers the supported list and matching of system locales.
 * With the fixture's tables and in-memory store, it covers how initLanguage, setLanguage and
 * loadLanguage pick a code, load its table, announce the change and store the choice. It also
 * covers overlapping calls whose tables or store writes arrive out of order.
 */
#include "language_fixture.h"

#include "support/test_util.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// Sets *done once the wrapped task finishes, so waitUntil can poll several tasks in flight at
// once.
QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// A keyring with a slow read and a slow first write.
class SlowSecureStore : public MemorySecureStore {
public:
    // Every read waits readDelay. Only the first write waits firstWriteDelay, because writes is
    // counted before the wait, so a later write can land first.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(readDelay));
        co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        if (writes++ == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(firstWriteDelay));
        entries.insert(key, value);
    }
    int readDelay = 0;
    int firstWriteDelay = 0;
    int writes = 0;
};

// Codes must match exactly: both an unknown code and an upper-case one resolve to English.
TEST(LanguageOptions, SeventeenInMenuOrderWithEnglishAsFallback)
{
    QStringList codes;
    QStringList rightToLeft;
    for (const LanguageOption &o : supportedLanguages()) {
        codes << o.code;
        if (o.rightToLeft)
            rightToLeft << o.code;
    }
    EXPECT_EQ(codes, (QStringList{u"en"_s, u"ar"_s, u"bn"_s, u"de"_s, u"es"_s, u"fr"_s, u"hi"_s, u"id"_s, u"ja"_s,
                                  u"ko"_s, u"pt"_s, u"ru"_s, u"sw"_s, u"tr"_s, u"ur"_s, u"vi"_s, u"zh"_s}));
    EXPECT_EQ(rightToLeft, (QStringList{u"ar"_s, u"ur"_s}));
    EXPECT_EQ(resolveLanguage(u"ur"_s).nativeName, u"اردو"_s);
    EXPECT_EQ(resolveLanguage(u"zz"_s).code, u"en"_s);
    EXPECT_EQ(resolveLanguage(u"DE"_s).code, u"en"_s);
}

struct SystemCase {
    QStringList locales;
    QString expected;
};

class SystemLanguage : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemLanguage, FirstSupportedPreferredLanguage)
{
    EXPECT_EQ(systemLanguageFrom(GetParam().locales), GetParam().expected);
}

// "in" and "in_ID" both give Indonesian, and region and case are ignored. The first supported
// entry wins, and a C locale or an empty list gives English.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguage,
    ::testing::Values(SystemCase{{u"in-ID"_s, u"en-US"_s}, u"id"_s}, SystemCase{{u"in_ID"_s}, u"id"_s},
                      SystemCase{{u"de-DE"_s, u"fr-FR"_s}, u"de"_s},
                      // Hebrew maps from "iw" but is not offered, so the next one counts.
                      SystemCase{{u"iw-IL"_s, u"mo"_s, u"fr"_s}, u"fr"_s},
                      SystemCase{{u"zh-Hans-CN"_s}, u"zh"_s}, SystemCase{{u"PT-br"_s}, u"pt"_s},
                      SystemCase{{u"C"_s}, u"en"_s}, SystemCase{{}, u"en"_s}));

TEST_F(LanguageTest, StoredChoiceWinsAndUnsupportedGivesEnglish)
{
    secure->entries.insert(languageStoreKey, u"fr"_s);
    runTask(initLanguage());
    EXPECT_TRUE(translationsReady());
    EXPECT_EQ(currentLanguage(), u"fr"_s);
    EXPECT_EQ(translate(u"Yes"_s), u"Oui"_s);

    // Clears the loaded language but not the store, so the next init reads the new stored value.
    resetLanguageState();
    secure->entries.insert(languageStoreKey, u"zz"_s);
    runTask(initLanguage());
    EXPECT_EQ(currentLanguage(), u"en"_s);
    EXPECT_EQ(translate(u"Yes"_s), u"Yes"_s);
}

TEST_F(LanguageTest, NothingStoredOrUnreadableStoreTakesTheSystemLanguage)
{
    runTask(initLanguage());
    EXPECT_EQ(currentLanguage(), systemLanguage());

    // A failing read counts as an empty store, even though a choice is there.
    resetLanguageState();
    secure->entries.insert(languageStoreKey, u"fr"_s);
    secure->failReads = true;
    runTask(initLanguage());
    EXPECT_EQ(currentLanguage(), systemLanguage());
}

TEST_F(LanguageTest, SetLanguageStoresTheResolvedCode)
{
    runTask(initLanguage());
    runTask(setLanguage(u"ur"_s));
    EXPECT_EQ(currentLanguage(), u"ur"_s);
    EXPECT_TRUE(LanguageState::instance().rightToLeft());
    EXPECT_EQ(translate(u"Yes"_s), u"ہاں"_s);
    EXPECT_EQ(secure->entries.value(languageStoreKey), u"ur"_s);

    // An unsupported code is stored as the code it resolved to, not as given.
    runTask(setLanguage(u"zz"_s));
    EXPECT_EQ(currentLanguage(), u"en"_s);
    EXPECT_FALSE(LanguageState::instance().rightToLeft());
    EXPECT_EQ(translate(u"Yes"_s), u"Yes"_s);
    EXPECT_EQ(secure->entries.value(languageStoreKey), u"en"_s);
}

TEST_F(LanguageTest, ChoiceIsStoredOnlyAfterStartUpAndWriteFailuresAreIgnored)
{
    // Before initLanguage has run, a choice changes the language but is not written.
    runTask(setLanguage(u"fr"_s));
    EXPECT_EQ(currentLanguage(), u"fr"_s);
    EXPECT_FALSE(secure->entries.contains(languageStoreKey));

    runTask(initLanguage());
    // Even with writes failing, the new language still takes effect.
    secure->failWrites = true;
    runTask(setLanguage(u"de"_s));
    EXPECT_EQ(currentLanguage(), u"de"_s);
    EXPECT_EQ(translate(u"Yes"_s), u"Ja"_s);
}

TEST_F(LanguageTest, UnreadableTableShowsEnglishUnderTheChosenCode)
{
    // ja is malformed JSON, ko an array, es has no file at all.
    runTask(loadLanguage(u"de"_s));
    // de is loaded first, so a stale table would show if a failed load kept the previous one.
    for (const QString &code : {u"ja"_s, u"ko"_s, u"es"_s}) {
        runTask(loadLanguage(code));
        EXPECT_EQ(currentLanguage(), code);
        EXPECT_TRUE(translationTable().isEmpty()) << code.toStdString();
        EXPECT_EQ(translate(u"Yes"_s), u"Yes"_s);
    }
}

TEST_F(LanguageTest, ChangesAreAnnounced)
{
    LanguageState &state = LanguageState::instance();
    QSignalSpy spy(&state, &LanguageState::changed);
    const int before = state.revision();
    runTask(loadLanguage(u"de"_s));
    EXPECT_GE(spy.count(), 1);
    EXPECT_GT(state.revision(), before);
    EXPECT_EQ(state.property("currentLanguage").toString(), u"de"_s);
}

// Two quick choices: the one made last decides table, code and stored choice, whatever
// order their tables arrive in.
struct OverlapCase {
    int firstDelay;
    int secondDelay;
};

class OverlappingChoices : public LanguageTest, public ::testing::WithParamInterface<OverlapCase> {};

// The delays apply to the fixture's table reads. {60, 5} lets fr's table arrive first, {5, 60}
// lets de's arrive first, and a 0 delay loads without waiting.
TEST_P(OverlappingChoices, LastChoiceWins)
{
    runTask(initLanguage());
    delays.insert(u"de"_s, GetParam().firstDelay);
    delays.insert(u"fr"_s, GetParam().secondDelay);
    bool firstDone = false, secondDone = false;
    auto first = flagWhenDone(setLanguage(u"de"_s), &firstDone);
    auto second = flagWhenDone(setLanguage(u"fr"_s), &secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(currentLanguage(), u"fr"_s);
    EXPECT_EQ(translate(u"Yes"_s), u"Oui"_s);
    EXPECT_EQ(secure->entries.value(languageStoreKey), u"fr"_s);
}

INSTANTIATE_TEST_SUITE_P(Orders, OverlappingChoices,
                         ::testing::Values(OverlapCase{60, 5}, OverlapCase{5, 60}, OverlapCase{0, 30},
                                           OverlapCase{30, 0}));

// de's write is started first and held for 60 ms, so a store keeping whichever write lands last
// would end with de; fr must be stored. The test waits until both writes have started, then
// processes events once more before checking.
TEST_F(LanguageTest, SlowStoredChoiceIsNotOvertakenByAnEarlierOne)
{
    auto store = std::make_unique<SlowSecureStore>();
    SlowSecureStore *slow = store.get();
    slow->firstWriteDelay = 60;
    useSecureStore(std::move(store));
    runTask(initLanguage());
    bool firstDone = false, secondDone = false;
    auto first = flagWhenDone(setLanguage(u"de"_s), &firstDone); // loads at once, its write is slow
    auto second = flagWhenDone(setLanguage(u"fr"_s), &secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone && slow->writes >= 2; }));
    processEvents();
    EXPECT_EQ(slow->entries.value(languageStoreKey), u"fr"_s);
    EXPECT_EQ(currentLanguage(), u"fr"_s);
}

// initLanguage spends 30 ms reading de from the store. A choice of fr made meanwhile must survive
// that read returning.
TEST_F(LanguageTest, ChoiceMadeWhileTheStoredOneIsReadIsKept)
{
    auto store = std::make_unique<SlowSecureStore>();
    store->readDelay = 30;
    store->entries.insert(languageStoreKey, u"de"_s);
    useSecureStore(std::move(store));
    bool initDone = false;
    auto init = flagWhenDone(initLanguage(), &initDone);
    runTask(setLanguage(u"fr"_s));
    ASSERT_TRUE(waitUntil([&] { return initDone; }));
    EXPECT_EQ(currentLanguage(), u"fr"_s);
    EXPECT_EQ(translate(u"Yes"_s), u"Oui"_s);
}
} // namespace
