#pragma once

#include <utility>

// Replaces what a process-wide slot holds for as long as the scope lives and puts the
// previous value back at its end, also when a test's assertion leaves early. The
// composition root installs the program's services this way; tests install fakes.
template<class T>
class ScopedOverride {
public:
    ScopedOverride(T &slot, T value) : m_slot(slot), m_previous(std::exchange(slot, std::move(value))) {}
    ~ScopedOverride() { m_slot = std::move(m_previous); }
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

private:
    T &m_slot;
    T m_previous;
};
