// The quit handshake and its waiter thread.
#include "lib/quit_handshake.h"

#include "auth/session_end.h"
#include "db/pool.h"
#include "db/tenant_context_holder.h"
#include "logfile/log.h"
#include "logfile/logging.h"

#include <system_error>
#include <thread>

namespace varelix {

void request_quit(App& app) {
    auto gate = app.states.try_get<QuitGate>();
    if (!gate) {
        // Setup has not registered the gate: no page can have pending saves yet.
        request_app_exit(app, 0);
        return;
    }
    gate->ready.store(false);
    app.shell->emit(BEFORE_QUIT_EVENT, nullptr);
    try {
        std::thread(quit_waiter, std::ref(app), std::move(gate)).detach();
    } catch (std::system_error const& error) {
        log::panic(std::string("failed to spawn the quit thread: ") + error.what());
    }
}

void quit_waiter(App& app, std::shared_ptr<QuitGate> gate) {
    auto start = std::chrono::steady_clock::now();
    while (!gate->ready.load() && std::chrono::steady_clock::now() - start < QUIT_GRACE)
        std::this_thread::sleep_for(QUIT_POLL_INTERVAL);
    request_app_exit(app, 0);
}

void mark_ready_to_quit(QuitGate& gate) {
    gate.ready.store(true);
}

void end_session_for_exit(App& app, std::chrono::milliseconds drain) {
    auto auth = app.states.try_get<AuthState>();
    auto holder = app.states.try_get<TenantContextHolder>();
    if (!auth || !holder)
        return;
    // Kept past the session's end, so that the work still holding one of its connections can
    // finish; the pool closes when this goes, unless that work outlives the wait.
    auto context = holder->tenant_context_current();
    auto ended = end_session(*auth, *holder);
    if (!ended)
        log::warn(log::lib, "fin de session à la sortie : {}", auth_error_display(ended.error()));
    if (!context)
        return;
    auto const& pool = *context->pool;
    auto lent = [&pool] {
        auto state = pool.state();
        return state.connections - state.idle;
    };
    auto until = std::chrono::steady_clock::now() + drain;
    while (lent() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(QUIT_POLL_INTERVAL);
    if (auto left = lent(); left > 0)
        log::warn(log::lib, "sortie avec {} connexion(s) encore prêtée(s) à une commande", left);
}

} // namespace varelix
