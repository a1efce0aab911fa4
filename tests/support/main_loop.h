// Waiting on the GLib main loop in tests that drive a real window or web view: the loop
// turns until the condition holds, and a time-out fails the wait instead of hanging.
#pragma once

#include <glib.h>

#include <chrono>

namespace varelix::testing {

// Runs the main loop until `done` or the limit; false on time-out.
template <typename Done>
bool spin_until(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

} // namespace varelix::testing
