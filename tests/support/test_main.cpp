#include "model/secure_store.h"
#include "sync/sync_crypto.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#ifdef TARNWELL_TEST_UI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // OpenSSL's own clean-up at exit is left out: it can run while a pool thread that used
    // it is still ending, after QThread::wait returned, and that thread's random generator
    // state is then neither freed nor reachable, which the leak checker reports. Left in
    // place, OpenSSL's state stays reachable and each thread frees its own as it ends.
    // This must be the first use of OpenSSL.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("TZ").isEmpty())
        qputenv("TZ", "Asia/Karachi");
    // Nothing a test does reaches the user's files: the home folder and every per-user
    // data, settings and cache folder (Qt's, the font and shader caches) lie in a folder
    // that is removed at the end.
    const QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "No temporary folder for the tests\n");
        return 1;
    }
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/data");
    qputenv("XDG_CONFIG_HOME", homePath + "/config");
    qputenv("XDG_CACHE_HOME", homePath + "/cache");
    qputenv("XDG_STATE_HOME", homePath + "/state");
    QStandardPaths::setTestModeEnabled(true);
    // Nothing reaches the user's keyring: the tests' secure store is in memory, also for
    // a test that forgets to install its own.
    const SecureStoreScope secureStore(std::make_unique<MemorySecureStore>());
    TestApplication app(argc, argv);
    // OpenSSL sets up its tables on first use, here on one thread, before any test runs
    // workers: the random generator, the MAC and the cipher that sync workers use at once.
    const QByteArray key = syncRandomBytes(32);
    (void)hmacSha256(key, QByteArrayLiteral("warm-up"));
    (void)decryptSyncBlob(key, encryptSyncBytes(key, QByteArrayLiteral("warm-up")).toLatin1());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
