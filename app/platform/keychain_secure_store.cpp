#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

#include <chrono>
#include <stdexcept>

namespace {
// A keyring that never answers (a locked one whose prompt nobody sees) must not hold the
// start-up forever.
constexpr std::chrono::seconds jobTimeout{15};

// Deletes the job from the event loop once it has finished, also when nobody waits for
// it any more.
struct JobGuard {
    QKeychain::Job *job;
    bool finished = false;
    ~JobGuard()
    {
        if (finished)
            job->deleteLater();
        else
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    }
};

// Starts the job and waits for it; true when it finished, false on timeout.
QCoro::Task<bool> runJob(JobGuard &guard)
{
    QKeychain::Job *job = guard.job;
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto finished = qCoro(job, &QKeychain::Job::finished, jobTimeout);
    job->start();
    guard.finished = bool(co_await std::move(finished));
    co_return guard.finished;
}

[[noreturn]] void keychainError(const char *what, const QString &detail)
{
    throw std::runtime_error(std::string("Keyring ") + what + " failed: " + detail.toStdString());
}

// Without a keyring (no secret service on the session bus, or no bus) QtKeychain reports
// no backend, or an "Unknown error" of the other kind.
void throwWhenUnreachable(const QKeychain::Job &job, const char *what)
{
    const QKeychain::Error error = job.error();
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
        error == QKeychain::OtherError)
        throw SecureStoreUnavailable(std::string("Keyring ") + what + " failed: " + job.errorString().toStdString());
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    JobGuard guard{job};
    if (!co_await runJob(guard))
        keychainError("read", QStringLiteral("no answer"));
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    throwWhenUnreachable(*job, "read");
    if (job->error() != QKeychain::NoError)
        keychainError("read", job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    JobGuard guard{job};
    if (!co_await runJob(guard))
        keychainError("write", QStringLiteral("no answer"));
    throwWhenUnreachable(*job, "write");
    if (job->error() != QKeychain::NoError)
        keychainError("write", job->errorString());
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    JobGuard guard{job};
    if (!co_await runJob(guard))
        keychainError("delete", QStringLiteral("no answer"));
    if (job->error() == QKeychain::EntryNotFound)
        co_return;
    throwWhenUnreachable(*job, "delete");
    if (job->error() != QKeychain::NoError)
        keychainError("delete", job->errorString());
}
