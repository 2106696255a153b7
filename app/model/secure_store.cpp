/*
 * Implements the in-memory secure store and the process-wide slot that secureStore reads and
 * SecureStoreScope swaps. Each MemorySecureStore call checks unavailable before its failure flag,
 * so SecureStoreUnavailable wins when both are set, and only then touches entries.
 */
#include "model/secure_store.h"

#include <stdexcept>

namespace {
void throwWhenUnavailable(bool unavailable)
{
    if (unavailable)
        throw SecureStoreUnavailable("no secure store is running");
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    throwWhenUnavailable(unavailable);
    if (failReads)
        throw std::runtime_error("secure store unavailable");
    const auto it = entries.constFind(key);
    if (it == entries.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    throwWhenUnavailable(unavailable);
    if (failWrites)
        throw std::runtime_error("secure store unavailable");
    entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    throwWhenUnavailable(unavailable);
    // Removal counts as a write, so failWrites governs it; removing an absent key changes nothing.
    if (failWrites)
        throw std::runtime_error("secure store unavailable");
    entries.remove(key);
    co_return;
}

namespace {
std::unique_ptr<SecureStore> &holder()
{
    static std::unique_ptr<SecureStore> s;
    return s;
}
} // namespace

SecureStore &secureStore()
{
    // Installs a MemorySecureStore on first use when no scope has set one, so a store is always
    // returned.
    if (!holder())
        holder() = std::make_unique<MemorySecureStore>();
    return *holder();
}

// When the scope ends, restoring the previous pointer destroys the store this scope installed; an
// empty previous slot gets a fresh MemorySecureStore on the next call.
SecureStoreScope::SecureStoreScope(std::unique_ptr<SecureStore> store) : ScopedOverride(holder(), std::move(store)) {}
