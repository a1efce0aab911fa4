// Setup: folders, log file, pointer, reset, managed state, tray, shortcut and the files
// named on the command line, in that order.
#include "lib/setup.h"

#include "auth/auth_state.h"
#include "context/granted_files.h"
#include "context/storage_state.h"
#include "core/private_files.h"
#include "core/time.h"
#include "db/tenant_context_holder.h"
#include "foldane/folder_watch.h"
#include "kalora/reminders_handle.h"
#include "lib/desktop_events.h"
#include "lib/quit_gate.h"
#include "logfile/log.h"
#include "logfile/log_writer.h"
#include "mcp/mcp_state.h"
#include "opened_files/launch_files.h"
#include "opened_files/opened_files_queue.h"
#include "platform_linux/linux_file_services.h"
#include "plugins/fs_scope.h"
#include "plugins/plugin_services.h"
#include "storage/storage_entries.h"
#include "storage/storage_pointer.h"

#include <cstdlib>
#include <cstring>

namespace varelix {

namespace {

bool reset_requested() {
    char const* value = std::getenv("VARELIX_RESET_DB");
    return value && std::strcmp(value, "1") == 0;
}

bool path_status_readable(std::filesystem::path const& path) {
    std::error_code ec;
    (void)std::filesystem::symlink_status(path, ec);
    return !ec && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The reminders scheduler announces through the shell's notifier and its events to the
// pages; it runs from now on and works whenever a session is open.
void start_reminders(App& app) {
    auto services = plugins::ensure_plugin_services(app);
    kalora::ReminderOutlets outlets{
        [services](std::string const& title, std::string const& body) {
            (void)services->notifier->notify({title, body, {}});
        },
        [&app](std::string_view event, nlohmann::ordered_json const& payload) -> std::expected<void, std::string> {
            if (!plugins::is_valid_event_name(event))
                return std::unexpected("invalid event name: " + std::string(event));
            app.shell->emit(event, payload);
            return {};
        }};
    app.states.get<RemindersHandle>().replace(std::make_unique<kalora::RemindersScheduler>(
        app.states.try_get<TenantContextHolder>(), std::move(outlets), [] { return now_ms(); }));
}

} // namespace

std::expected<void, std::string> reset_database_files(std::filesystem::path const& db_path,
                                                      std::filesystem::path const& auth_dir) {
    std::error_code ec;
    if (path_status_readable(db_path)) {
        log::warn(log::lib, "VARELIX_RESET_DB=1 — suppression de la DB existante : {}", db_path.string());
        if (!std::filesystem::remove(db_path, ec) || ec)
            return std::unexpected("failed to remove db file: " + ec.message());
    }
    // Companions go even without the database file: a stray journal must never be paired
    // with the new database the next login creates.
    for (char const* suffix : {"-wal", "-shm"}) {
        auto companion = db_path;
        companion += suffix;
        std::filesystem::remove(companion, ec);
    }
    if (path_status_readable(auth_dir)) {
        log::warn(log::lib, "VARELIX_RESET_DB=1 — suppression du dossier auth : {}", auth_dir.string());
        std::filesystem::remove_all(auth_dir, ec);
        if (ec)
            return std::unexpected("failed to remove auth dir: " + ec.message());
    }
    return {};
}

namespace {

// Earlier versions created these readable by every local account.
void restrict_data_to_owner(std::filesystem::path const& base, std::filesystem::path const& data_dir, bool is_custom) {
    auto changed = restrict_to_owner(base, Depth::Tree);
    if (is_custom) {
        // A custom folder may hold the user's other files: only ours are touched, the key
        // folder and the database with its journal and safety copies ("varelix.db…").
        changed += restrict_to_owner(data_dir);
        changed += restrict_to_owner(data_dir / "auth", Depth::Tree);
        std::error_code ec;
        for (std::filesystem::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with(DATABASE_FILE_NAME))
                changed += restrict_to_owner(it->path());
    }
    if (changed > 0)
        log::info(log::lib, "droits resserrés au seul propriétaire : {} entrée(s)", changed);
}

} // namespace

std::expected<void, std::string> setup(App& app, SetupOptions const& options) {
    std::filesystem::path base;
    if (options.portable_folder) {
        base = *options.portable_folder;
    } else {
        auto resolved = app.shell->app_data_dir();
        if (!resolved)
            return std::unexpected("failed to resolve app_data_dir: " + resolved.error());
        base = *resolved;
    }
    log::open_log_file(base);
    log::info(log::lib, "VARELIX {} ({} {})", app.context->version, "linux", "x86_64");

    auto [data_dir, is_custom] = resolve_data_dir(base);
    log::info(log::lib, "data_dir : {} (custom={})", data_dir.string(), is_custom ? "true" : "false");
    auto auth_dir = data_dir / "auth";
    auto db_path = data_dir / "varelix.db";
    log::info(log::lib, "DB path : {}", db_path.string());
    restrict_data_to_owner(base, data_dir, is_custom);

    if (reset_requested()) {
        auto reset = reset_database_files(db_path, auth_dir);
        if (!reset)
            return reset;
    }

    auto& auth = app.states.emplace<AuthState>(AuthState{auth_dir, db_path});
    app.states.emplace<TenantContextHolder>();
    app.states.emplace<FoldaneWatcher>();
    app.states.manage<platform::FileServices>(std::make_shared<platform::LinuxFileServices>());
    app.states.emplace<RemindersHandle>();
    app.states.emplace<McpState>();
    // Session work registers what must stop at logout, in the order it must stop.
    register_mcp_session_hooks(auth.session_hooks(), app.states.try_get<McpState>());
    auth.session_hooks().on_logout("fin de session des rappels du calendrier",
                                   [reminders = app.states.try_get<RemindersHandle>()]() -> std::expected<void, AppError> {
                                       reminders->session_ended();
                                       return {};
                                   });
    // The explorer's watch reports to the signed-in user's page only.
    auth.session_hooks().on_logout("fin de la surveillance du dossier affiché",
                                   [watcher = app.states.try_get<FoldaneWatcher>()]() -> std::expected<void, AppError> {
                                       foldane::stop_watch(*watcher);
                                       return {};
                                   });
    app.states.emplace<QuitGate>();
    app.states.emplace<StorageState>(StorageState{base, data_dir, base, is_custom});
    // The file-system scope exists from the start, so that files granted before any page
    // reads one are kept across restarts.
    auto scope = plugins::ensure_fs_scope(app);
    app.states.emplace<GrantedFiles>(GrantedFiles{
        [scope](std::filesystem::path const& path) { return scope->check(path).has_value(); },
        scope->denied_folders()});

    start_reminders(app);

    auto tray = app.shell->build_tray();
    if (!tray)
        return std::unexpected(tray.error());

    auto shortcut = app.shell->register_global_shortcut(QUICK_CAPTURE_SHORTCUT);
    if (!shortcut)
        log::warn(log::lib, "Impossible d'enregistrer le raccourci global Quick Capture : {}", shortcut.error());

    queue_opened_files(app, files_from_arguments(options.arguments, options.working_folder));

    log::info(log::lib, "GTK runtime initialisé");
    return {};
}

} // namespace varelix
