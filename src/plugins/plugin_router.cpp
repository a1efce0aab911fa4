// The router: permission check, then the handler of the key on the calling thread, on the
// blocking pool, or answering by itself.
//
// Invariants: (1) nothing of a service runs for a call the permission table refuses; (2)
// every call is answered exactly once, a handler that throws included.
#include "plugins/plugin_router.h"

#include "ipc/shell_texts.h"
#include "ipc/task_runtime.h"
#include "logfile/log.h"
#include "plugins/plugin_handlers.h"

#include <algorithm>
#include <array>
#include <exception>
#include <variant>

namespace varelix::plugins {

namespace {

constexpr std::string_view router_target = "varelix_desktop_lib::plugins";

enum class Runs { Here, Blocking };

// The handler's signature decides who answers: one returning PluginResult is answered by the
// router, one taking the call by value answers itself. `runs` is read only for the first kind, so
// the dialog routes leave it at its default.
struct Route {
    std::string_view key;
    std::variant<PluginResult (*)(PluginCall const&), void (*)(PluginCall)> handler;
    Runs runs = Runs::Here;
};

// Sorted by key.
constexpr std::array routes = {
    Route{"plugin:app|identifier", app_identifier},
    Route{"plugin:app|name", app_name},
    Route{"plugin:app|version", app_version},
    Route{"plugin:dialog|message", dialog_message},
    Route{"plugin:dialog|open", dialog_open},
    Route{"plugin:dialog|save", dialog_save},
    Route{"plugin:event|listen", event_listen},
    Route{"plugin:event|unlisten", event_unlisten},
    Route{"plugin:fs|exists", fs_exists, Runs::Blocking},
    Route{"plugin:fs|mkdir", fs_mkdir, Runs::Blocking},
    Route{"plugin:fs|read_dir", fs_read_dir, Runs::Blocking},
    Route{"plugin:fs|read_file", fs_read_file, Runs::Blocking},
    Route{"plugin:fs|read_text_file", fs_read_text_file, Runs::Blocking},
    Route{"plugin:fs|write_file", fs_write_file, Runs::Blocking},
    Route{"plugin:fs|write_text_file", fs_write_text_file, Runs::Blocking},
    Route{"plugin:notification|is_permission_granted", notification_is_permission_granted},
    Route{"plugin:notification|notify", notification_notify, Runs::Blocking},
    Route{"plugin:notification|request_permission", notification_request_permission},
    Route{"plugin:path|basename", path_basename},
    Route{"plugin:path|dirname", path_dirname},
    Route{"plugin:path|extname", path_extname},
    Route{"plugin:path|is_absolute", path_is_absolute},
    Route{"plugin:path|join", path_join},
    Route{"plugin:path|normalize", path_normalize},
    Route{"plugin:path|resolve", path_resolve},
    Route{"plugin:path|resolve_directory", path_resolve_directory},
    Route{"plugin:process|restart", process_restart},
    Route{"plugin:updater|check", updater_check, Runs::Blocking},
    Route{"plugin:updater|download", updater_download, Runs::Blocking},
    Route{"plugin:updater|download_and_install", updater_download_and_install, Runs::Blocking},
    Route{"plugin:updater|install", updater_install, Runs::Blocking},
    Route{"plugin:webview|create_webview_window", webview_create_webview_window, Runs::Blocking},
    Route{"plugin:window|available_monitors", window_available_monitors, Runs::Blocking},
    Route{"plugin:window|current_monitor", window_current_monitor, Runs::Blocking},
    Route{"plugin:window|destroy", window_destroy, Runs::Blocking},
};

// Two names of the table are permissions of the fs plugin, not commands.
constexpr std::array<std::string_view, 2> permission_only_keys = {"plugin:fs|scope-app-index",
                                                                  "plugin:fs|scope-app-recursive"};

// The binary search relies on the table's byte order; a misplaced entry could become unreachable.
// lower_bound yields the first key not less than the one sought, hence the equality test. The
// pointer refers to a static table and never dangles.
Route const* find_route(std::string_view key) {
    auto it = std::lower_bound(routes.begin(), routes.end(), key,
                               [](Route const& route, std::string_view k) { return route.key < k; });
    return it != routes.end() && it->key == key ? &*it : nullptr;
}

// A reply that throws is logged and not tried again, since it may already have reached the page.
// Catching here also keeps the exception from unwinding into the calling thread or the pool task.
void deliver(InvokeReply& reply, InvokeOutcome outcome) {
    try {
        reply(std::move(outcome));
    } catch (std::exception const& error) {
        log::error(router_target, "réponse impossible : {}", error.what());
    } catch (...) {
        log::error(router_target, "réponse impossible");
    }
}

// Turns any exception of a handler into an Internal failure, so that answer() always has a result
// to send and the call is not left open.
PluginResult run_guarded(PluginResult (*handler)(PluginCall const&), PluginCall const& call) {
    try {
        return handler(call);
    } catch (std::exception const& error) {
        log::error(router_target, "{} : exception : {}", call.name, error.what());
        return failed(PluginFailure{PluginError::Internal, error.what()});
    } catch (...) {
        log::error(router_target, "{} : exception", call.name);
        return failed(PluginFailure{PluginError::Internal, "exception"});
    }
}

} // namespace

void answer(PluginCall& call, PluginResult result) {
    deliver(call.reply, result ? InvokeOutcome::ok(std::move(*result)) : InvokeOutcome::error(std::move(result.error())));
}

// Fixes the origin to Local but still goes through the permission check of plugin_invoke.
void plugin_invoke_local(App& app, std::string_view window_label, std::string_view name, nlohmann::json args,
                         InvokeReply reply) {
    plugin_invoke(app, window_label, PageOrigin::Local, name, std::move(args), std::move(reply));
}

bool is_implemented_plugin_command(std::string_view name) { return find_route(name) != nullptr; }

void plugin_invoke(App& app, std::string_view window_label, PageOrigin origin, std::string_view name,
                   nlohmann::json args, InvokeReply reply) {
    // The permission table lives in the context, so without one no call can be judged. Handlers
    // can then rely on it too: path_resolve_directory dereferences app.context without a test.
    if (!app.context) {
        deliver(reply, InvokeOutcome::error(PluginFailure{PluginError::Internal, "contexte absent"}.to_json()));
        return;
    }
    auto allowed = app.context->permissions.check(name, window_label, origin);
    if (!allowed) {
        log::warn(router_target, "appel refusé depuis la fenêtre « {} » : {}", window_label, name);
        deliver(reply, InvokeOutcome::error(allowed.error()));
        return;
    }
    // These keys can pass the permission check without being commands. They are caught before the
    // route lookup, which would otherwise report them as a service missing on this platform.
    if (std::find(permission_only_keys.begin(), permission_only_keys.end(), name) != permission_only_keys.end()) {
        deliver(reply, InvokeOutcome::error(ipc::command_not_found_text(name)));
        return;
    }
    auto const* route = find_route(name);
    if (!route) {
        deliver(reply, InvokeOutcome::error(not_available_text(name)));
        return;
    }

    // Runs while args is still whole, before it is moved into the call, and before a handler sees
    // the payload.
    if (auto too_deep = too_deep_argument(name, args)) {
        deliver(reply, InvokeOutcome::error(too_deep->to_json()));
        return;
    }
    // The label and the name are copied into strings because the call may outlive the caller's
    // views, on the pool or behind an open dialog. From here on, args and reply are moved from and
    // must not be used.
    PluginCall call{&app, std::string(window_label), std::string(name), std::move(args), std::move(reply)};
    if (auto const* self_answering = std::get_if<void (*)(PluginCall)>(&route->handler)) {
        // A self-answering handler throws only while reading its arguments, before it has
        // handed the call over, so answering here cannot answer twice.
        auto spare = call.reply;
        try {
            (*self_answering)(std::move(call));
        } catch (std::exception const& error) {
            // Logs the `name` parameter, as call has been handed to the handler and its own
            // strings may be gone.
            log::error(router_target, "{} : exception : {}", name, error.what());
            deliver(spare, InvokeOutcome::error(PluginFailure{PluginError::Internal, error.what()}.to_json()));
        }
        return;
    }
    // The self-answering kind has returned above, so this std::get finds the only other
    // alternative and cannot throw.
    auto handler = std::get<PluginResult (*)(PluginCall const&)>(route->handler);
    // These handlers finish on the caller's thread, and the reply is made before plugin_invoke
    // returns.
    if (route->runs == Runs::Here) {
        answer(call, run_guarded(handler, call));
        return;
    }
    // The task owns the call, but call.app stays a plain pointer, so the App must outlive the
    // task. The lambda is mutable because answer() takes the call by non-const reference.
    TaskRuntime::shared().spawn_blocking([handler, call = std::move(call)]() mutable {
        answer(call, run_guarded(handler, call));
    });
}

} // namespace varelix::plugins
