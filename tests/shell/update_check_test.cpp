#include "platform/network_http_getter.h"
#include "platform/url_launcher.h"
#include "screens/screen_services.h"
#include "shell/ui_fixture.h"
#include "shell/update_check.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
TEST(UpdateVersions, IsNewerComparesThreeNumericParts)
{
    const struct {
        const char16_t *published;
        bool newer;
    } cases[] = {
        {u"1.0.4", true},         {u"1.0.3", false},      {u"1.0.3+9", false},     {u"1.0.10", true},
        {u"1.1", true},           {u"1.0", false},        {u"2", true},            {u"0.9.9", false},
        {u"abc", false},          {u"", false},           {u"1.0+9", false},       {u"1.0.4+1", true},
        {u"99999999999", true},   {u"-1", false},         {u"1..4", true},         {u".5", false},
        {u"1.0.3.9", false},      {u"1.0.2.9", false},    {u"1.0.-4", false},      {u"+2", false},
    };
    // The streamed text names the failing case in the output.
    for (const auto &c : cases)
        EXPECT_EQ(isNewerVersion(QStringView(c.published)), c.newer) << QStringView(c.published).toString().toStdString();
}

// Only an optional sign followed by ASCII digits that fits in qint64 is read; every other text
// gives 0. That includes one past the maximum, a lone sign, inner spaces and non-ASCII digits.
// Leading zeros are allowed.
TEST(UpdateVersions, ParseVersionPartReadsSigned64BitIntegersOnly)
{
    const struct {
        const char16_t *text;
        qint64 value;
    } cases[] = {
        {u"12", 12},
        {u"+7", 7},
        {u"-3", -3},
        {u"007", 7},
        {u"", 0},
        {u"abc", 0},
        {u"1a", 0},
        {u" 1", 0},
        {u"+", 0},
        {u"-", 0},
        {u"+-1", 0},
        {u"1.5", 0},
        {u"\u0663", 0}, // an Arabic-Indic digit
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {u"9223372036854775808", 0},
        {u"99999999999999999999999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseVersionPart(QStringView(c.text)), c.value) << QStringView(c.text).toString().toStdString();
}

// Accepts one to three dot-separated numbers with an optional "+" and digits. An 18-digit build
// number passes while a 19-digit one fails, as do empty parts, prefixes, trailing text and a
// 33-digit part.
TEST(UpdateVersions, OnlyVersionShapedTextCounts)
{
    for (const char16_t *good : {u"1", u"1.0.4", u"1.0.4+12", u"10.20.30", u"1.0.4+2026121701", u"1.0.4+123456789012345678"})
        EXPECT_TRUE(looksLikeVersion(QStringView(good))) << QStringView(good).toString().toStdString();
    for (const char16_t *bad : {u"", u"1.0.4.5", u"1..4", u"1.0.4-beta", u"v1.0.4", u"<html>1.0.4</html>",
                                u"1.0.4+", u"1.0.4 (hotfix)", u"111111111111111111111111111111111.1",
                                u"1.0.4+1234567890123456789"})
        EXPECT_FALSE(looksLikeVersion(QStringView(bad))) << QStringView(bad).toString().toStdString();
}

TEST(UpdateVersions, ServerBaseMustBeHttpsOrThisMachine)
{
    EXPECT_EQ(usableServerBase(u"https://downloads.example.com"_s), u"https://downloads.example.com"_s);
    EXPECT_EQ(usableServerBase(u"https://downloads.example.com/"_s), u"https://downloads.example.com"_s);
    EXPECT_EQ(usableServerBase(u"http://127.0.0.1:8080"_s), u"http://127.0.0.1:8080"_s);
    EXPECT_EQ(usableServerBase(u"http://[::1]:8080"_s), u"http://[::1]:8080"_s);
    EXPECT_EQ(usableServerBase(u"http://localhost"_s), u"http://localhost"_s);
    for (const QString &bad : {u""_s, u"http://downloads.example.com"_s, u"ftp://downloads.example.com"_s,
                               u"https://downloads.example.com/x"_s, u"https://u:p@downloads.example.com"_s,
                               u"https://downloads.example.com?x=1"_s, u"downloads.example.com"_s})
        EXPECT_FALSE(usableServerBase(bad)) << bad.toStdString();
    // The installer link is <base>/downloads/<appId>-setup.exe.
    EXPECT_EQ(installerDownloadLink(u"https://d.example.com"_s, u"tarnwell"_s),
              QUrl(u"https://d.example.com/downloads/tarnwell-setup.exe"_s));
    // The compiled-in download base must itself pass the https rule above.
    EXPECT_EQ(QString::fromUtf8(TARNWELL_DOWNLOAD_BASE).startsWith(u"https://"), true);
    // The version cases above depend on this built-in 1.0.3.
    EXPECT_EQ(builtInVersion(), u"1.0.3"_s);
}

// A web server on 127.0.0.1 that answers every request with one canned reply and counts
// the requests.
class LocalServer : public QObject {
public:
    // Status line text sent after "HTTP/1.1 " in every reply.
    QByteArray status = "200 OK";
    QByteArray body;
    // Sends the body one byte every interval instead of at once.
    std::chrono::milliseconds trickle{0};
    // Request targets in arrival order, one per request that finished its headers.
    QStringList paths;

    LocalServer()
    {
        // Listening on port 0 of loopback picks a free port, which base() then reports.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several queued connections, so all are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QString base() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    // The socket is parented to the server so it dies with it. The request buffer is shared across
    // readyRead calls because headers may arrive in pieces.
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            // Nothing is answered until the blank line that ends the headers.
            if (!request->contains("\r\n\r\n"))
                return;
            // Keeps the second space-separated token: "GET /downloads/tarnwell.version HTTP/1.1"
            // gives "/downloads/tarnwell.version".
            paths.append(QString::fromLatin1(request->split(' ').value(1)));
            // Content-Length is the full body size even when trickling, so the client keeps
            // waiting for every byte.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
            if (trickle.count() == 0) {
                socket->write(body);
                socket->disconnectFromHost();
                return;
            }
            // The timer is a child of the socket, so it stops existing with the connection.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                // After the last byte the connection is closed instead of writing again.
                if (*sent == body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                // Sends the byte at *sent, then advances it.
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(trickle);
        });
    }
    QTcpServer m_server;
};

std::optional<QString> fetch(NetworkHttpGetter &http, const LocalServer &server, const QString &appId)
{
    // runTask drives the coroutine to completion, so the result is ready on return.
    return runTask(fetchPublishedVersion(&http, server.base(), appId));
}

// Surrounding whitespace is trimmed (" 1.0.4\n" gives "1.0.4"). Any status but 200, including 201,
// gives nothing, as do invalid UTF-8, markup and versions not newer than 1.0.3.
TEST(UpdateFetch, OnlyANewerVersionInAPlain200ReplyCounts)
{
    NetworkHttpGetter http;
    const struct {
        QByteArray status;
        QByteArray body;
        std::optional<QString> result;
    } cases[] = {
        {"200 OK", " 1.0.4\n", u"1.0.4"_s},
        {"200 OK", "1.0.10", u"1.0.10"_s},
        {"200 OK", "1.0.3", std::nullopt},
        {"200 OK", "1.0.3+9", std::nullopt},
        {"200 OK", "", std::nullopt},
        {"404 Not Found", "1.0.4", std::nullopt},
        {"500 Internal Server Error", "1.0.4", std::nullopt},
        {"201 Created", "1.0.4", std::nullopt},
        {"200 OK", "1.0.\xff\x34", std::nullopt}, // not UTF-8
        {"200 OK", "<html>9.9.9</html>", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString() + " " + c.body.toStdString());
        // A fresh server per case keeps paths to this case's request alone.
        LocalServer server;
        server.status = c.status;
        server.body = c.body;
        EXPECT_EQ(fetch(http, server, u"tarnwell"_s), c.result);
        // Every case, failing or not, makes exactly one request to the same path.
        EXPECT_EQ(server.paths, QStringList{u"/downloads/tarnwell.version"_s});
    }
}

TEST(UpdateFetch, NoServerOrAnUnusableOneGivesNothing)
{
    NetworkHttpGetter http;
    quint16 port = 0;
    {
        // The server closes at the end of this block, so the port has no listener and the fetch
        // meets a refused connection.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    EXPECT_EQ(runTask(fetchPublishedVersion(&http, u"http://127.0.0.1:%1"_s.arg(port), u"tarnwell"_s)), std::nullopt);
    LocalServer server;
    server.body = "1.0.4";
    // A null getter gives nothing without a request.
    EXPECT_EQ(runTask(fetchPublishedVersion(nullptr, server.base(), u"tarnwell"_s)), std::nullopt);
    // An app id with path characters is refused before any request; the next line confirms that
    // neither call reached the server.
    EXPECT_EQ(runTask(fetchPublishedVersion(&http, server.base(), u"../tarnwell"_s)), std::nullopt);
    EXPECT_TRUE(server.paths.isEmpty());
}

TEST(UpdateFetch, AReplyTrickledPastTheLimitEndsAtTheLimit)
{
    NetworkHttpGetter http;
    LocalServer server;
    // Even a reply that begins with a newer version is not accepted once the time runs out.
    server.body = "1.0.4                ";    // 21 bytes at 500 ms: 10.5 seconds in all
    server.trickle = std::chrono::milliseconds(500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(fetch(http, server, u"tarnwell"_s), std::nullopt);
    // The window shows the fetch stops well before the whole reply, so it is not waiting for the
    // last byte.
    EXPECT_GE(clock.elapsed(), 5500);
    EXPECT_LT(clock.elapsed(), 9000);
}

// Results are kept per app id for the rest of the run, so each test here uses app ids of its own.
TEST(UpdateFetch, OneRequestPerAppIdAndRunEvenAfterAFailure)
{
    NetworkHttpGetter http;
    LocalServer server;
    // Routes the checks to LocalServer through the shared services.
    ScreenServices services = screenServices();
    services.httpGetter = &http;
    services.downloadServerBase = server.base();
    ScreenServicesScope scope(services);

    server.status = "500 Internal Server Error";
    UpdateCheck *failed = checkForUpdateOnce(u"once-failed"_s);
    ASSERT_TRUE(waitUntil([&] { return failed->isDone(); }));
    EXPECT_FALSE(failed->newerVersion());
    server.status = "200 OK";
    server.body = "1.0.4";
    // The failed check is returned again and is not retried, although the server now offers 1.0.4.
    EXPECT_EQ(checkForUpdateOnce(u"once-failed"_s), failed);
    processEvents();
    EXPECT_FALSE(failed->newerVersion());
    EXPECT_EQ(server.paths.size(), 1);

    UpdateCheck *found = checkForUpdateOnce(u"once-found"_s);
    // A new check starts pending, and a second call meanwhile returns the same object.
    EXPECT_FALSE(found->isDone());
    EXPECT_EQ(checkForUpdateOnce(u"once-found"_s), found); // while pending
    ASSERT_TRUE(waitUntil([&] { return found->isDone(); }));
    EXPECT_EQ(found->newerVersion(), u"1.0.4"_s);
    EXPECT_EQ(checkForUpdateOnce(u"once-found"_s), found);
    processEvents();
    // Two requests in all: one per app id, whatever the number of calls.
    EXPECT_EQ(server.paths, (QStringList{u"/downloads/once-failed.version"_s, u"/downloads/once-found.version"_s}));
    // The installer link is built from the services' download base.
    EXPECT_EQ(found->installerLink(), QUrl(server.base() + u"/downloads/once-found-setup.exe"_s));
}

// Answers at once with the version it is given and counts the requests.
class FakeGetter final : public HttpGetter {
public:
    explicit FakeGetter(QByteArray body) : m_body(std::move(body)) {}
    // Records the URL, ignores the timeout and always answers 200 with the given body.
    QCoro::Task<std::optional<HttpReply>> get(QUrl url, std::chrono::milliseconds) override
    {
        urls.append(url);
        co_return HttpReply{200, m_body};
    }
    QList<QUrl> urls;

private:
    QByteArray m_body;
};

class FakeLauncher final : public UrlLauncher {
public:
    // Records the URL so tests can check it, without opening anything.
    void openUrl(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class UpdateButtonUi : public ::testing::Test {
protected:
    // The app id is spliced into the QML source, so it must not hold a quote. The item is placed
    // in the shown window, and processEvents lets its check start.
    std::unique_ptr<QQuickItem> build(const QString &appId)
    {
        QQmlComponent component(env.engine);
        component.setData(("import Tarnwell\nUpdateButton { appId: \"" +
                           appId.toUtf8() + "\" }")
                              .constData(),
                          QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (item)
            item->setParentItem(window.contentItem());
        processEvents();
        return item;
    }

    UiEnvironment &env = UiEnvironment::get();
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
    }

    // Gathers QML warnings; each test expects none once its button is gone.
    QmlWarningTrap trap;
    QQuickWindow window;
};

TEST_F(UpdateButtonUi, NewerVersionShowsTheOfferAndOpensTheInstallerLink)
{
    FakeGetter http(" 1.0.4\n");
    FakeLauncher launcher;
    ScreenServices services = screenServices();
    services.httpGetter = &http;
    services.urlLauncher = &launcher;
    services.downloadServerBase = u"https://downloads.example.com"_s;
    ScreenServicesScope scope(services);

    std::unique_ptr<QQuickItem> button = build(u"ui-newer"_s);
    ASSERT_TRUE(button);
    // The button becomes visible only once the check reports a newer version.
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    // Visible, it takes room; compare the zero width when there is no offer.
    EXPECT_GT(button->implicitWidth(), 0);
    QObject *action = findObject(button.get(), u"updateAction"_s);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->property("text").toString(), u"Update"_s);
    EXPECT_EQ(action->property("contentColor").value<QColor>(), QColor(u"#FF9800"_s));

    QObject *dialog = findObject(button.get(), u"updateDialog"_s);
    ASSERT_TRUE(dialog);
    // Emitting clicked stands in for a press.
    QMetaObject::invokeMethod(action, "clicked");
    processEvents();
    EXPECT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
    EXPECT_EQ(findObject(dialog, u"updateDialogText"_s)->property("text").toString(),
              u"Version 1.0.4 is ready (you have 1.0.3). Download and install it over this one."_s);

    // "Later" closes the dialog without launching, and the button stays for another try.
    QMetaObject::invokeMethod(findObject(dialog, u"laterButton"_s), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(launcher.opened.isEmpty());
    EXPECT_TRUE(button->isVisible()); // the offer can be opened again

    QMetaObject::invokeMethod(action, "clicked");
    processEvents();
    // The download button opens the installer link built from the download base and app id.
    QMetaObject::invokeMethod(findObject(dialog, u"downloadUpdateButton"_s), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(launcher.opened, QList<QUrl>{QUrl(u"https://downloads.example.com/downloads/ui-newer-setup.exe"_s)});

    // A header built again shows the same result without asking again.
    button.reset();
    // A button built again for the same app id reuses the finished check, so the getter still
    // holds a single URL.
    std::unique_ptr<QQuickItem> again = build(u"ui-newer"_s);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(http.urls, QList<QUrl>{QUrl(u"https://downloads.example.com/downloads/ui-newer.version"_s)});
    // The item is destroyed and events run before warnings are read, so teardown warnings are
    // caught too.
    again.reset();
    processEvents();
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}

TEST_F(UpdateButtonUi, NoNewerVersionTakesNoRoom)
{
    FakeGetter http("1.0.3");
    ScreenServices services = screenServices();
    services.httpGetter = &http;
    services.downloadServerBase = u"https://downloads.example.com"_s;
    ScreenServicesScope scope(services);

    std::unique_ptr<QQuickItem> button = build(u"ui-current"_s);
    ASSERT_TRUE(button);
    processEvents();
    // The check ran once, yet its not-newer answer leaves the button hidden with zero width.
    EXPECT_EQ(http.urls.size(), 1);
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->implicitWidth(), 0);
    button.reset();
    processEvents();
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join(u'\n').toStdString();
}
} // namespace
