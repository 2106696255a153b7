#pragma once

#include "model/clock.h"
#include "store/data_folder.h"
#include "model/secure_store.h"
#include "sync/sync_http_client.h"
#include "text/language.h"

#include <QString>

#include <memory>

// What the engine asks of the platform. The composition root fills it with the real
// services; tests and benchmarks with fakes. An empty member means the default: an
// in-memory secure store, the platform's application-support folder, the system clock,
// the translation tables compiled into the program.
struct EngineServices {
    std::unique_ptr<SecureStore> secureStore;
    QString dataRoot;
    Clock::NowFunction now;
    LanguageFileSource languageFiles;
    // The sync server's client and base address (empty: no client; the build's address).
    SyncConnection sync;
};

// The engine uses the services while the scope lives; its end puts back what was there.
class EngineServicesScope {
public:
    explicit EngineServicesScope(EngineServices services)
        : m_secureStore(std::move(services.secureStore)), m_dataRoot(std::move(services.dataRoot)),
          m_clock(std::move(services.now)), m_languageFiles(std::move(services.languageFiles)),
          m_sync(std::move(services.sync))
    {
    }

private:
    SecureStoreScope m_secureStore;
    DataRootScope m_dataRoot;
    Clock::Scope m_clock;
    LanguageFilesScope m_languageFiles;
    SyncConnectionScope m_sync;
};
