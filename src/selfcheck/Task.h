#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace SelfCheck {

// A step of the self-check that may wait: a coroutine that starts when it is first awaited (or
// started), runs on the main thread, and hands control back to the event loop at each wait. When
// it ends, whoever awaited it goes on. No value is returned; results travel through references.
class Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Resumer {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept
                {
                    const auto next = self.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept { }
            };
            return Resumer{};
        }
        void return_void() noexcept { }
        // Every step catches what it calls; an escaping exception is a programming error.
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) { }
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // Runs the task up to its first wait; the event loop carries it on from there.
    void start() { m_handle.resume(); }
    bool done() const { return !m_handle || m_handle.done(); }

    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    void await_resume() const noexcept { }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : m_handle(handle) { }
    std::coroutine_handle<promise_type> m_handle;
};

}
