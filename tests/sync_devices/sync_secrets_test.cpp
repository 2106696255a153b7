// After sync exchanges (set-up, joining, runs, a failing request, a wrong password), no
// secret is anywhere the program writes: not in the data folders or the home folder, not
// in its log (every category, debug included), not on its standard output or error.

#include "sync_devices/sync_devices_fixture.h"

#include "model/async.h"
#include "model/logging.h"
#include "engine/sync_control.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Everything the process logs and writes to file descriptors 1 and 2 while it lives.
class OutputCapture {
public:
    OutputCapture()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_file.open();
        m_savedOut = dup(1);
        m_savedErr = dup(2);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
        s_capture = this;
        m_previous = qInstallMessageHandler(&OutputCapture::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    }
    ~OutputCapture() { stop(); }

    void stop()
    {
        if (!s_capture)
            return;
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        s_capture = nullptr;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_savedOut, 1);
        dup2(m_savedErr, 2);
        close(m_savedOut);
        close(m_savedErr);
    }
    QByteArray log() const
    {
        QMutexLocker lock(&m_lock);
        return m_log;
    }
    QByteArray written()
    {
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        OutputCapture *capture = s_capture;
        if (!capture)
            return;
        {
            QMutexLocker lock(&capture->m_lock);
            capture->m_log += QByteArray(context.category ? context.category : "default") + ": " + message.toUtf8() + '\n';
        }
        capture->m_previous(type, context, message); // the default one writes to standard error
    }

    static inline OutputCapture *s_capture = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QByteArray m_log;
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

// A secret and the forms it may take when written out: as it is, hex in both cases,
// base64 and base64url with and without padding.
struct Secret {
    std::string name;
    QList<QByteArray> forms;
};

Secret secretOf(const std::string &name, const QByteArray &bytes)
{
    Secret s{name, {bytes, bytes.toHex(), bytes.toHex().toUpper()}};
    for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding})
        for (const auto padding : {QByteArray::KeepTrailingEquals, QByteArray::OmitTrailingEquals})
            s.forms.append(bytes.toBase64(options | padding));
    return s;
}

// The secrets found in the bytes, as "name in where".
QStringList findSecrets(const QList<Secret> &secrets, const QByteArray &bytes, const QString &where)
{
    QStringList found;
    for (const Secret &secret : secrets)
        for (const QByteArray &form : secret.forms)
            if (bytes.contains(form)) {
                found.append(QString::fromStdString(secret.name) + QStringLiteral(" in ") + where);
                break;
            }
    return found;
}

QStringList findSecretsInFolder(const QList<Secret> &secrets, const QString &folder, int &files)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++files;
        found += findSecrets(secrets, f.readAll(), f.fileName());
    }
    return found;
}

TEST_F(SyncDevicesTest, NoSecretReachesTheFilesTheLogOrTheOutput)
{
    OutputCapture capture;
    auto a = device(), b = device(), c = device();
    put(*a, QStringLiteral("cars"), QStringLiteral("x"), car(QStringLiteral("one")));
    runTask(turnOnSync(a->controller.get(), password, false));
    runTask(turnOnSync(b->controller.get(), password, false, a->sync().accountKey()));
    put(*b, QStringLiteral("cars"), QStringLiteral("y"), car(QStringLiteral("two")));
    runTask(syncNow(b->controller.get()));
    runTask(syncNow(a->controller.get()));
    ASSERT_EQ(make(*a, QStringLiteral("y")), QStringLiteral("two"));
    // A failing request and a wrong password, so that the failures' paths log too.
    server.intercept = [](const QString &op, const OrderedJson &, int) -> std::optional<CannedReply> {
        if (op == QLatin1String("push"))
            return CannedReply{503, R"({"error":"busy"})"};
        return std::nullopt;
    };
    put(*a, QStringLiteral("cars"), QStringLiteral("z"), car(QStringLiteral("three")));
    runTask(syncNow(a->controller.get()));
    EXPECT_EQ(a->sync().lastSyncError(), QStringLiteral("busy"));
    server.intercept = nullptr;
    EXPECT_THROW(runTask(turnOnSync(c->controller.get(), QStringLiteral("not the password"), false,
                                    a->sync().accountKey())),
                 SyncError);
    processEvents();
    // The capture works: a line logged and a line printed are there.
    qCDebug(lcSync) << "capture check";
    std::printf("output check\n");
    capture.stop();
    const QByteArray log = capture.log();
    const QByteArray written = capture.written();
    ASSERT_TRUE(log.contains("tarnwell.sync: capture check"));
    ASSERT_TRUE(written.contains("output check"));
    ASSERT_TRUE(written.contains("capture check"));

    const auto keyOf = [](SyncDevice &d, const QString &entry) {
        return QByteArray::fromBase64(d.secure.entries.value(entry).toLatin1());
    };
    const QString account = a->sync().accountKey();
    const QByteArray k = keyOf(*a, SyncService::encryptionKeyEntry);
    const QByteArray m = keyOf(*a, SyncService::hmacKeyEntry);
    ASSERT_EQ(k.size(), 32);
    ASSERT_EQ(m.size(), 32);
    ASSERT_EQ(keyOf(*b, SyncService::encryptionKeyEntry), k);
    const QList<Secret> secrets{
        secretOf("the password", password.toUtf8()),
        secretOf("the password (UTF-16)",
                 QByteArray(reinterpret_cast<const char *>(password.utf16()), password.size() * 2)),
        secretOf("the encryption key", k),
        secretOf("the signing key", m),
        secretOf("the derived keys", k + m),
        secretOf("the account key", account.toLatin1()),
        secretOf("the account key's bytes", QByteArray::fromBase64(account.toLatin1(), QByteArray::Base64UrlEncoding)),
    };
    // The needles are right: each is found where the secure store keeps it.
    QByteArray kept;
    for (const QString &value : a->secure.entries)
        kept += value.toLatin1() + '\n';
    const QString store = QStringLiteral(" in the store");
    EXPECT_EQ(findSecrets(secrets, kept + password.toUtf8(), store.mid(4)),
              QStringList({u"the password"_s + store, u"the encryption key"_s + store, u"the signing key"_s + store,
                           u"the account key"_s + store, u"the account key's bytes"_s + store}));

    QStringList found = findSecrets(secrets, log, QStringLiteral("the log"));
    found += findSecrets(secrets, written, QStringLiteral("standard output and error"));
    int files = 0;
    for (SyncDevice *d : {a.get(), b.get(), c.get()})
        found += findSecretsInFolder(secrets, d->dir.path(), files);
    found += findSecretsInFolder(secrets, QDir::homePath(), files);
    EXPECT_GE(files, 6);
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
}
} // namespace
