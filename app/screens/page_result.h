#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A result that arrives once and that one coroutine can wait for. The waiter resumes from
// the event loop, never from inside the code that completes it (a signal or a destructor).
template<class T>
class PageResult {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    PageResult() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->value.has_value(); }
    void complete(T value)
    {
        if (m_state->value)
            return;
        m_state->value.emplace(std::move(value));
        if (auto waiter = std::exchange(m_state->waiter, {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }

    struct Awaiter {
        std::shared_ptr<typename PageResult::State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        T await_resume() { return *state->value; }
    };
    // The state is shared, so the awaiter outlives the page that completes it.
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};
