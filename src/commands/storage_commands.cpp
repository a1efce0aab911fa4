// Storage commands: arguments and states in, one storage operation, JSON out.
#include "commands/storage_commands.h"

#include "auth/auth_state.h"
#include "auth/session_end.h"
#include "context/storage_state.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "logfile/log.h"
#include "storage/diagnostics.h"
#include "storage/pointer_switch.h"
#include "storage/relocation.h"
#include "storage/residual_cleanup.h"
#include "storage/storage_entries.h"
#include "storage/storage_info.h"

namespace varelix {

namespace {

// Each handler collects its arguments and managed states first and answers with an error at the
// first one it cannot get, so work starts only when everything is at hand. The two queries answer
// through the to_json overloads, while the two pointer commands hand their result to exit_after,
// which asks for the exit only on success. Clean-up and relocation pass their file work to
// blocking_job with everything it needs captured beforehand. Relocation depends on a strict order:
// take the live database, end the session, then start the job.
nlohmann::ordered_json to_json(StorageInfo const& info) {
    nlohmann::ordered_json reply;
    reply["currentDataDir"] = info.current_data_dir;
    reply["defaultDataDir"] = info.default_data_dir;
    reply["isCustom"] = info.is_custom;
    reply["configFilePath"] = info.config_file_path;
    reply["hasResidualsAtDefault"] = info.has_residuals_at_default;
    reply["dataDirAvailable"] = info.data_dir_available;
    return reply;
}

nlohmann::ordered_json to_json(StorageDiagnostics const& diagnostics) {
    nlohmann::ordered_json reply;
    reply["dataDir"] = diagnostics.data_dir;
    reply["dbSizeBytes"] = diagnostics.db_size_bytes;
    reply["dbWalSizeBytes"] = diagnostics.db_wal_size_bytes;
    reply["dbShmSizeBytes"] = diagnostics.db_shm_size_bytes;
    reply["dbTotalBytes"] = diagnostics.db_total_bytes;
    reply["authDirExists"] = diagnostics.auth_dir_exists;
    return reply;
}

// The reply of a command that changed where the next start looks: the application ends.
Reply exit_after(std::expected<void, AppError> const& changed, App& app) {
    // A failed change returns before the exit request, so the application keeps running and the
    // page receives the error.
    if (!changed)
        return error_reply(changed.error());
    request_app_exit(app, 0);
    return ok_reply();
}

} // namespace

Reply cmd_storage_get_info(CommandContext& ctx, Args const&) {
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    // The first star unwraps the expected, the second goes from the state handle to the
    // StorageState itself.
    return ok_reply(to_json(storage_info(**state)));
}

Reply cmd_storage_set_pointer(CommandContext& ctx, Args const& args) {
    auto new_path = args.text("newPath");
    if (!new_path)
        return error_reply(new_path.error());
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    // The pointer change is an argument, so it has succeeded or failed before exit_after decides
    // whether the application ends.
    return exit_after(set_storage_pointer(**state, *new_path), ctx.app());
}

Reply cmd_storage_reset_pointer_to_default(CommandContext& ctx, Args const&) {
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    return exit_after(reset_storage_pointer(**state), ctx.app());
}

Reply cmd_storage_get_diagnostics(CommandContext& ctx, Args const&) {
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    // Only the folder in use is passed on, so on a custom location the figures do not describe the
    // default folder.
    return ok_reply(to_json(storage_diagnostics((*state)->data_dir)));
}

Reply cmd_storage_cleanup_residuals(CommandContext& ctx, Args const&) {
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    // The check comes before the job is created, so a refusal starts no removal.
    auto allowed = check_residual_cleanup(**state);
    if (!allowed)
        return error_reply(allowed.error());
    // The lambda owns copies of both paths instead of referring to ctx or the state handle, so it
    // stays valid however late it runs.
    return blocking_job([default_dir = (*state)->default_data_dir, data_dir = (*state)->data_dir]() -> Reply {
        return ok_reply(remove_residuals(default_dir, data_dir));
    }, APP_JOIN_FAILURE);
}

// The session ends here, before the path is even looked at, through the same routine as a
// logout (holder emptied, memos forgotten), so that no command writes while the files are
// copied; the job then waits for the pool to go before it copies anything.
Reply cmd_storage_relocate(CommandContext& ctx, Args const& args) {
    // The argument and all three states are fetched before the session is touched: if one is
    // absent, the user stays logged in.
    auto new_path = args.text("newPath");
    if (!new_path)
        return error_reply(new_path.error());
    auto state = ctx.state<StorageState>("state");
    if (!state)
        return error_reply(state.error());
    auto auth = ctx.state<AuthState>("auth");
    if (!auth)
        return error_reply(auth.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());

    // The live database is taken while the session still exists, because end_session works on the
    // same AuthState. The result is deliberately not tested yet: the session is ended even when
    // taking the database failed.
    auto live = take_live_database(**auth);
    auto ended = end_session(**auth, **holder);
    if (!ended)
        return error_reply(app_error_from_auth_error(ended.error()));
    // If both steps fail, the error of end_session is the one reported. An error answered here
    // reaches a user whose session is already over.
    if (!live)
        return error_reply(app_error_from_auth_error(live.error()));

    // The job gets a pointer to the application, which must outlive it, and owns the rest. The
    // lambda is mutable so that the captured database can be moved on into relocate_data_folder.
    return blocking_job([app = &ctx.app(), current = (*state)->data_dir, base = (*state)->app_dir,
                         new_path = std::move(*new_path), live = std::move(*live)]() mutable -> Reply {
        auto moved = relocate_data_folder(current, new_path, base, std::move(live));
        // A failed relocation asks for no exit: the application stays open, but the session
        // remains ended.
        if (!moved)
            return error_reply(moved.error());
        log::info(commands_storage_target, "Relocate OK — fermeture de l'application (relance manuelle)");
        // The StorageState of this run still names the old folder, so the program must end once
        // the data has moved.
        request_app_exit(*app, 0);
        return ok_reply();
    }, APP_JOIN_FAILURE);
}

} // namespace varelix
