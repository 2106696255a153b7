/*
 * Tests how a pair of sync devices recovers when an exchange is lost or refused. The cases are a
 * push the server stored but never answered, a document adopted from the server and then edited
 * again, a first join whose push got no answer, a deletion made after such a push, error statuses
 * from 400 up, and a reply larger than the client's limit. Each test sets server.intercept to
 * answer one counted request with a canned reply, runs a device, then clears the intercept before
 * the runs that must succeed.
 */
#include "sync_devices/sync_devices_fixture.h"

namespace {
// The nth request of the operation (counted from 0) gets the canned reply.
auto onRequest(const QString &operation, int nth, CannedReply reply)
{
    // The returned interceptor matches on the operation name and on the request's index within
    // that operation; every other request gets nullopt and no canned reply. Passing
    // server.count(op) as nth targets the next request of that kind: with 3 pushes counted so far,
    // nth is 3 and the 4th push gets the reply.
    return [operation, nth, reply](const QString &op, const OrderedJson &, int index) -> std::optional<CannedReply> {
        if (op == operation && index == nth)
            return reply;
        return std::nullopt;
    };
}

class SyncLossesTest : public SyncPairTest {
protected:
    // Writes the cars document with id x and the given make, which the tests then read back with
    // make(d, "x").
    void putX(SyncDevice &d, const char *make) { put(d, QStringLiteral("cars"), QStringLiteral("x"), car(QString::fromLatin1(make))); }
};

TEST_F(SyncLossesTest, APushStoredButNotAnsweredIsNotSentAgainAndTheNextEditWins)
{
    pair();
    putX(*a, "two");
    // Cans only the next push. The run sends it once, the reply is storeThenDrop, and a reports
    // noConnection while its state file records the unanswered exchange under "exchanged".
    server.intercept = onRequest(QStringLiteral("push"), server.count(QStringLiteral("push")), CannedReply::storeThenDrop());
    const int pushes = server.count(QStringLiteral("push"));
    EXPECT_EQ(run(*a), SyncMessages::noConnection());
    EXPECT_EQ(server.count(QStringLiteral("push")), pushes + 1); // sent once
    EXPECT_TRUE(stateFile(*a).contains("\"exchanged\""));
    server.intercept = nullptr;

    // A new edit after the lost answer. The two runs must end with "three" on both devices and no
    // pending exchange, so the stored but unanswered "two" is neither resent nor brought back over
    // the newer edit.
    putX(*a, "three");
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(make(*a, QStringLiteral("x")), QStringLiteral("three"));
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("three"));
    EXPECT_FALSE(a->sync().state().exchanged && !a->sync().state().exchanged->isEmpty());
}

TEST_F(SyncLossesTest, AnAdoptedDocumentEditedAgainIsKeptAndPushed)
{
    pair();
    // Fixed clocks order the revisions, since each device's clock counts up from clockMs. a's edit
    // is stamped from 2e12 and b's from 1e12, so b's conflicting "B" loses and cars/x lands in b's
    // adopt set.
    a->clockMs = 2'000'000'000'000;
    b->clockMs = 1'000'000'000'000; // b's revisions lose
    putX(*a, "A");
    putX(*b, "B");
    ASSERT_EQ(run(*a), QString());
    ASSERT_EQ(run(*b), QString());
    ASSERT_TRUE(b->sync().state().adopt->contains(QStringLiteral("cars/x")));

    // b edits the adopted document again and then moves its clock to 3e12, past a's. Its run keeps
    // "B later", empties adopt and pushes the edit, which a then pulls.
    putX(*b, "B later");
    b->clockMs = 3'000'000'000'000;
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("B later"));
    EXPECT_TRUE(b->sync().state().adopt->isEmpty());
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(make(*a, QStringLiteral("x")), QStringLiteral("B later"));

    // Refused again with no edit in between: the server's newer version is taken.
    putX(*b, "B stale");
    // b at 1.5e12 against a at 4e12 puts b's "B stale" behind a's "A last". b runs twice, and
    // after the second run it holds a's version.
    b->clockMs = 1'500'000'000'000;
    a->clockMs = 4'000'000'000'000;
    putX(*a, "A last");
    ASSERT_EQ(run(*a), QString());
    ASSERT_EQ(run(*b), QString());
    ASSERT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("A last"));
}

TEST_F(SyncLossesTest, AFirstJoinThatGotNoAnswerKeepsTheEditsMadeAfterIt)
{
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("one")));
    // a turns sync on and pushes x before b, which has its own y, joins. b's next push is the
    // first-join push that is stored but not answered, so joined stays false.
    turnOn(*a);
    ASSERT_EQ(run(*a), QString());
    put(*b, QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("mine")));
    join(*a, *b);
    server.intercept = onRequest(QStringLiteral("push"), server.count(QStringLiteral("push")), CannedReply::storeThenDrop());
    EXPECT_EQ(run(*b), SyncMessages::noConnection());
    EXPECT_FALSE(b->sync().state().joined);
    server.intercept = nullptr;

    // Both b's own y and the pulled x are edited after the unanswered join. The next run must keep
    // both local edits rather than the pulled versions, and a then receives them.
    put(*b, QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("mine, later")));
    put(*b, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("one, edited here")));
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("y")), QStringLiteral("mine, later"));
    EXPECT_EQ(make(*b, QStringLiteral("x")), QStringLiteral("one, edited here"));
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(make(*a, QStringLiteral("y")), QStringLiteral("mine, later"));
    EXPECT_EQ(make(*a, QStringLiteral("x")), QStringLiteral("one, edited here"));
}

TEST_F(SyncLossesTest, ARecordDeletedAfterAnUnansweredPushStaysDeleted)
{
    pair();
    put(*a, QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("new")));
    // The push of the new y is stored by the server but not answered. y is then removed locally
    // and persisted, so the next pull meets a stored y while the device holds a deletion.
    server.intercept = onRequest(QStringLiteral("push"), server.count(QStringLiteral("push")), CannedReply::storeThenDrop());
    EXPECT_EQ(run(*a), SyncMessages::noConnection());
    a->store().removeRecord(Record(QStringLiteral("cars"), QStringLiteral("y")));
    runTask(persist(a->controller.get()));
    // The pull brings the stored version back; the deletion stays and its push fails too.
    server.intercept = onRequest(QStringLiteral("push"), server.count(QStringLiteral("push")), CannedReply{500, {}});
    EXPECT_EQ(run(*a), SyncMessages::failedWithStatus(500));
    EXPECT_EQ(make(*a, QStringLiteral("y")), QStringLiteral("<none>"));
    server.intercept = nullptr;
    // With the intercept cleared, the deletion is pushed and b, pulling it, ends without y as
    // well.
    EXPECT_EQ(run(*a), QString());
    EXPECT_EQ(run(*b), QString());
    EXPECT_EQ(make(*b, QStringLiteral("y")), QStringLiteral("<none>"));
    EXPECT_EQ(make(*a, QStringLiteral("y")), QStringLiteral("<none>"));
}

TEST_F(SyncLossesTest, EveryStatusFromFourHundredIsReadFromTheReply)
{
    turnOn(*a);
    // For each status the next pull is canned twice. First it gets a refusal body carrying a
    // message, which the run returns as it stands. Then it gets an empty body, where the run falls
    // back to failedWithStatus. The streamed status names the failing case.
    for (int status : {400, 401, 403, 407, 409, 418, 429, 500, 503}) {
        const std::string message = "Refused with " + std::to_string(status) + ".";
        server.intercept = onRequest(QStringLiteral("pull"), server.count(QStringLiteral("pull")),
                                     CannedReply::refusal(status, message));
        EXPECT_EQ(run(*a), QString::fromStdString(message)) << status;
        server.intercept = onRequest(QStringLiteral("pull"), server.count(QStringLiteral("pull")), CannedReply{status, {}});
        EXPECT_EQ(run(*a), SyncMessages::failedWithStatus(status)) << status;
    }
    server.intercept = nullptr;
    // A clean run after all eighteen failed pulls shows the device still syncs.
    EXPECT_EQ(run(*a), QString());
}

TEST_F(SyncLossesTest, AReplyOverTheLimitIsRefused)
{
    // small gets its own HTTP client with a 4096-byte reply limit. The client is held by a shared
    // pointer, so the test can raise the limit later without rebuilding the device. a's
    // 4000-character make plus the rest of the reply goes over the limit.
    auto http = std::make_shared<NetworkSyncHttpClient>();
    http->replyLimit = 4096;
    SyncDevice small(server.baseAddress(), http);
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QString(4000, QLatin1Char('m'))));
    turnOn(*a);
    ASSERT_EQ(run(*a), QString());
    join(*a, small);
    // The oversized reply is reported as unreadableReply and nothing from it is applied.
    EXPECT_EQ(run(small), SyncMessages::unreadableReply());
    EXPECT_EQ(make(small, QStringLiteral("x")), QStringLiteral("<none>"));
    // Restoring syncReplyLimit through the shared client lets the same pull succeed on the next
    // run.
    http->replyLimit = syncReplyLimit;
    EXPECT_EQ(run(small), QString());
    EXPECT_EQ(make(small, QStringLiteral("x")), QString(4000, QLatin1Char('m')));
}
} // namespace
