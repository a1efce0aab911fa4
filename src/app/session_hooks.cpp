// Running the session hooks.
#include "app/session_hooks.h"

#include "logfile/log.h"

#include <exception>
#include <utility>

namespace varelix {

namespace {

// Hooks are added and copied under the mutex, but run outside it, one after the other on the
// thread that calls run_logout.
constexpr std::string_view target = "varelix_desktop_lib::auth::commands";

} // namespace

void SessionHooks::on_logout(std::string what, Hook hook) {
    std::lock_guard lock(m_mutex);
    m_logout.push_back({std::move(what), std::move(hook)});
}

void SessionHooks::run_logout() const {
    std::vector<Entry> hooks;
    {
        std::lock_guard lock(m_mutex);
        // Working on a copy lets a hook call on_logout without a deadlock; what it adds waits for
        // the next logout.
        hooks = m_logout;
    }
    for (auto const& entry : hooks) {
        try {
            auto done = entry.hook();
            if (!done)
                log::warn(target, "{} à la déconnexion : {}", entry.what, done.error().display());
        } catch (std::exception const& error) {
            log::warn(target, "{} à la déconnexion : {}", entry.what, error.what());
        }
    }
}

} // namespace varelix
