// The backup commands: read the arguments and states, run the work on the blocking pool,
// answer with the JSON forms below. A restore fills the tenant holder as a login does, so
// the modules answer at once.
#include "backup/commands.h"

#include "auth/auth_state.h"
#include "backup/create.h"
#include "backup/restore.h"
#include "context/storage_state.h"
#include "db/tenant_context_holder.h"

namespace varelix {

namespace {

// Turns front-end calls into backup work. Each command reads its arguments and states first and
// answers with an error reply as soon as one is missing. Otherwise it hands a closure to the
// blocking pool, where the backup function runs and its result becomes JSON. The closures hold
// their own values and state handles, so none of them refers to the context or the arguments once
// the command has returned.
nlohmann::ordered_json written_json(backup::BackupWritten const& written) {
    nlohmann::ordered_json out;
    out["path"] = written.path;
    out["fileSize"] = written.file_size;
    out["createdAt"] = written.created_at;
    return out;
}

// Starts from the fields of a plain backup and appends "removed", so both replies share one form;
// ordered_json keeps the order of insertion.
nlohmann::ordered_json auto_written_json(backup::AutoBackupWritten const& written) {
    auto out = written_json(written.written);
    out["removed"] = written.removed;
    return out;
}

nlohmann::ordered_json summary_json(backup::BackupSummary const& summary) {
    nlohmann::ordered_json out;
    out["createdAt"] = summary.created_at;
    out["appVersion"] = summary.app_version;
    out["payloadSize"] = summary.payload_size;
    out["formatVersion"] = summary.format_version;
    return out;
}

// The base and log folders, read where the program registered them without being a
// declared state of the commands; the session's data folder comes with the account state.
std::vector<std::filesystem::path> own_folders_of(CommandContext& ctx) {
    // With no storage state registered the list is empty, and the guard still covers the session's
    // data folder, which create_backup adds itself.
    if (auto storage = ctx.app().states.try_get<StorageState>())
        return own_folders(*storage);
    return {};
}

} // namespace

Reply cmd_backup_create(CommandContext& ctx, Args const& args) {
    auto destination = args.text("destPath");
    if (!destination)
        return error_reply(destination.error());
    auto auth = ctx.state<AuthState>("auth");
    if (!auth)
        return error_reply(auth.error());
    // The own folders are collected while the closure is built, since the context is not captured
    // for use inside the job.
    return blocking_job([auth = *auth, destination = std::move(*destination), own = own_folders_of(ctx)]() -> Reply {
        return reply_of(backup::create_backup(*auth, destination, own), written_json);
    });
}

Reply cmd_backup_auto(CommandContext& ctx, Args const& args) {
    auto folder = args.text("dir");
    if (!folder)
        return error_reply(folder.error());
    // Passed on as given; the rotation clamps it to 1 through 60, so 0 still keeps the backup just
    // made and 500 keeps 60.
    auto keep = args.uint32("keep");
    if (!keep)
        return error_reply(keep.error());
    auto auth = ctx.state<AuthState>("auth");
    if (!auth)
        return error_reply(auth.error());
    return blocking_job([auth = *auth, folder = std::move(*folder), keep = *keep, own = own_folders_of(ctx)]() -> Reply {
        return reply_of(backup::auto_backup(*auth, folder, keep, own), auto_written_json);
    });
}

// Needs neither a session nor a secret: the summary comes from the backup's header alone.
Reply cmd_backup_inspect(CommandContext&, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return error_reply(path.error());
    return blocking_job(
        [path = std::move(*path)]() -> Reply { return reply_of(backup::inspect_backup(path), summary_json); });
}

Reply cmd_backup_restore(CommandContext& ctx, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return error_reply(path.error());
    auto secret_text = args.text("secret");
    if (!secret_text)
        return error_reply(secret_text.error());
    // Turned into SecretBytes as soon as it is read, ahead of the remaining argument and states,
    // which can still end the command.
    auto secret = SecretBytes::take(*secret_text);
    auto use_recovery = args.boolean("useRecovery");
    if (!use_recovery)
        return error_reply(use_recovery.error());
    auto auth = ctx.state<AuthState>("auth");
    if (!auth)
        return error_reply(auth.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    // Mutable because the secret is moved out of the closure into restore_backup, so the job is
    // good for one run.
    return blocking_job([auth = *auth, holder = *holder, path = std::move(*path), secret = std::move(secret),
                         use_recovery = *use_recovery]() mutable -> Reply {
        auto profile = backup::restore_backup(*auth, path, std::move(secret), use_recovery);
        if (!profile)
            return error_reply(profile.error());
        // Must follow a successful restore, which installs the session in the account state that
        // this call reads. A failed restore returns above and leaves the holder as it was.
        install_tenant_context(*auth, *holder);
        return ok_reply(profile_to_json(*profile));
    });
}

} // namespace varelix
