// Turning sync on where no keyring runs: the user hears what is missing, nothing is asked of
// the server and no key is kept anywhere else.

#include "sync_devices/sync_devices_fixture.h"

#include "store/local_values_secure_store.h"
#include "store/secure_values.h"
#include "text/language.h"

#include <QDirIterator>

using namespace Qt::StringLiterals;

TEST_F(SyncDevicesTest, WithoutAKeyringSyncSaysSoAndKeepsNoKey)
{
    int requests = 0;
    server.intercept = [&](const QString &, const OrderedJson &, int) -> std::optional<CannedReply> {
        ++requests;
        return std::nullopt;
    };
    auto d = device();
    d->secure.unavailable = true;
    // As the program has it: the keyring with the file for the values that are no secret.
    auto keyring = std::make_unique<MemorySecureStore>();
    keyring->unavailable = true;
    const DataRootScope root(d->dir.path());
    LocalValuesSecureStore store(std::move(keyring), u"tarnwell"_s, {languageStoreKey, deviceIdStoreKey});
    for (SecureStore *secure : {static_cast<SecureStore *>(&d->secure), static_cast<SecureStore *>(&store)}) {
        SyncServiceParts parts;
        parts.dataFolder = &d->controller->dataFolder();
        parts.secureStore = secure;
        parts.http = std::make_shared<NetworkSyncHttpClient>();
        parts.baseAddress = server.baseAddress();
        SyncService sync(parts);
        try {
            runTask(sync.setUpSync(password, false, {}));
            ADD_FAILURE() << "sync turned on without a keyring";
        } catch (const SyncError &e) {
            EXPECT_EQ(e.message(), u"Sync needs the system keyring, which is not running."_s);
        }
        EXPECT_FALSE(sync.isSyncOn());
    }
    EXPECT_EQ(requests, 0);
    // Only the device id's file may be there; no sync key, account key or state.
    QDirIterator it(d->dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains("wq.sync")) << f.fileName().toStdString();
    }
}
