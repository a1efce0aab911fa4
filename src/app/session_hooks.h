// Work that lives as long as a session (the assistant's endpoint, reminders, mail, the
// folder watcher) registers here at setup what must happen when the session ends; the
// accounts run it at logout without knowing any module by name.
#pragma once

#include "core/app_error.h"

#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace varelix {

class SessionHooks {
public:
    using Hook = std::function<std::expected<void, AppError>()>;

    // `what` names the work in the log ("arrêt du serveur MCP").
    void on_logout(std::string what, Hook hook);

    // Runs every logout hook in the order of registration. A failure is logged as
    // "<what> à la déconnexion : <error>" and the next hook still runs: nothing stops a
    // logout. A hook that throws counts as a failure.
    void run_logout() const;

private:
    struct Entry {
        std::string what;
        Hook hook;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_logout;
};

} // namespace varelix
