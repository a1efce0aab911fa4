// Work for the GTK main thread from any thread: GTK and WebKit may only be touched there.
// On the main thread itself the work runs at once.
#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace varelix::platform {

// Runs `work` on the main thread, now when called there, later otherwise; never waits.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result. Must not be called while the
// main loop is stopped (nothing would run it).
template <typename F>
auto run_on_main(F work) -> std::invoke_result_t<F> {
    using Result = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();
    post_to_main([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
            promise->set_value();
        } else {
            promise->set_value(work());
        }
    });
    return future.get();
}

} // namespace varelix::platform
