// cmd_app_take_opened_files, cmd_fs_grant and cmd_fs_read_markdown_folder: all need an open
// session, and all hand files to the pages only through the path guard.
#include "context/storage_state.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "logfile/log.h"
#include "opened_files/markdown_folder.h"
#include "opened_files/opened_files.h"
#include "opened_files/path_guard.h"

namespace varelix {

namespace {

constexpr std::string_view OPENED_FILES_TARGET = "varelix_desktop_lib::opened_files";

// The storage state, once the session is checked open; otherwise the reply for the first
// missing state or for the closed session.
std::expected<std::shared_ptr<StorageState>, Reply> storage_with_open_session(CommandContext& ctx) {
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return std::unexpected(error_reply(holder.error()));
    auto storage = ctx.state<StorageState>("storage");
    if (!storage)
        return std::unexpected(error_reply(storage.error()));
    auto session = (*holder)->tenant_context_current();
    if (!session)
        return std::unexpected(error_reply(session.error()));
    return std::move(*storage);
}

struct PathCall {
    std::string path;
    std::shared_ptr<StorageState> storage;
};

// The "path" argument, then the storage state once the session is checked open.
std::expected<PathCall, Reply> path_with_open_session(CommandContext& ctx, Args const& args) {
    auto path = args.text("path");
    if (!path)
        return std::unexpected(error_reply(path.error()));
    auto storage = storage_with_open_session(ctx);
    if (!storage)
        return std::unexpected(std::move(storage.error()));
    return PathCall{std::move(*path), std::move(*storage)};
}

} // namespace

// The queue is taken only with a session open; without one it waits untouched for a later
// call. Taken paths never go back, whether granted or refused.
Reply cmd_app_take_opened_files(CommandContext& ctx, Args const&) {
    auto pending = ctx.state<OpenedFiles>("pending");
    if (!pending)
        return error_reply(pending.error());
    auto storage = storage_with_open_session(ctx);
    if (!storage)
        return std::move(storage.error());

    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    nlohmann::ordered_json refused = nlohmann::ordered_json::array();
    for (auto const& path : (*pending)->take_all()) {
        auto granted = grant_file_access(ctx.app().shell->file_scope(), **storage, path);
        if (granted) {
            paths.push_back(path);
        } else {
            log::warn(OPENED_FILES_TARGET, "fichier du système non ouvert : {}", granted.error().display());
            refused.push_back(path);
        }
    }
    nlohmann::ordered_json reply;
    reply["paths"] = std::move(paths);
    reply["refused"] = std::move(refused);
    return ok_reply(std::move(reply));
}

Reply cmd_fs_grant(CommandContext& ctx, Args const& args) {
    auto call = path_with_open_session(ctx, args);
    if (!call)
        return std::move(call.error());
    return reply_of(grant_file_access(ctx.app().shell->file_scope(), *call->storage, call->path));
}

// {files: [{path, text}], skipped: [{path, reason}]}, paths relative to the folder.
Reply cmd_fs_read_markdown_folder(CommandContext& ctx, Args const& args) {
    auto call = path_with_open_session(ctx, args);
    if (!call)
        return std::move(call.error());
    return blocking_job([call = std::move(*call)] {
        return reply_of(read_markdown_folder(call.path, *call.storage), [](MarkdownFolder const& folder) {
            nlohmann::ordered_json files = nlohmann::ordered_json::array();
            for (auto const& file : folder.files)
                files.push_back({{"path", file.path}, {"text", file.text}});
            nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
            for (auto const& skip : folder.skipped)
                skipped.push_back({{"path", skip.path}, {"reason", skip_reason_name(skip.reason)}});
            return nlohmann::ordered_json{{"files", std::move(files)}, {"skipped", std::move(skipped)}};
        });
    });
}

} // namespace varelix
