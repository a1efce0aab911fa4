// The calendar commands: arguments in, one operation on the blocking pool, JSON out. No
// SQL here.
#include "context/granted_files.h"
#include "context/storage_state.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "kalora/wire.h"
#include "platform/shell.h"

namespace varelix {

using namespace kalora;

Reply cmd_kalora_create_event(CommandContext& ctx, Args const& args) {
    auto input = read_event_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(create_event(conn, input), event_json);
    });
}

Reply cmd_kalora_get_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(get_event_by_id_text(conn, id), event_json);
    });
}

Reply cmd_kalora_update_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_event_input(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    // Every scope rewrites the stored event: the front end edits one occurrence by
    // excluding it and creating a stand-alone event.
    if (auto scope = read_edit_scope(args, "scope"); !scope)
        return error_reply(scope.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_event(conn, id, patch), event_json);
    });
}

Reply cmd_kalora_list_events(CommandContext& ctx, Args const& args) {
    auto range = read_event_range(args, "range");
    if (!range)
        return error_reply(range.error());
    return tenant_job(ctx, [range = *range](TenantScopedConn& conn) {
        return reply_list_of(list_occurrences(conn, range), occurrence_json);
    });
}

Reply cmd_kalora_exclude_occurrence(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto start = args.int64("occurrenceStartsAt");
    if (!start)
        return error_reply(start.error());
    return tenant_job(ctx, [id = std::move(*id), start = *start](TenantScopedConn& conn) {
        return reply_of(exclude_occurrence(conn, id, start), event_json);
    });
}

Reply cmd_kalora_delete_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto scope = read_edit_scope(args, "scope");
    if (!scope)
        return error_reply(scope.error());
    return tenant_job(ctx, [id = std::move(*id), scope = *scope](TenantScopedConn& conn) {
        return reply_of(delete_event(conn, id, scope));
    });
}

namespace {

// The program's own folders, which an import never reads from and an export never writes
// into: a file written there could be taken for, or replace, the database, its key files or
// its settings, and a file read there would quote their bytes in its error. The storage
// locations are read where the program registered them, without being a declared state of
// the commands.
std::vector<std::filesystem::path> refused_folders(CommandContext& ctx) {
    std::vector<std::filesystem::path> refused;
    if (auto storage = ctx.app().states.try_get<StorageState>())
        refused = own_folders(*storage);
    if (auto holder = ctx.app().states.try_get<TenantContextHolder>())
        if (auto context = holder->tenant_context_current())
            refused.push_back(context->pool->path().parent_path());
    return refused;
}

// Tells the page how far an import has come, at most once per percent: a file of 100,000
// events takes seconds.
kalora::ImportProgress import_progress_events(platform::Shell* shell) {
    if (!shell)
        return {};
    return [shell, last = uint64_t(0)](uint64_t done, uint64_t total) mutable {
        auto percent = total ? done * 100 / total : 100;
        if (done != total && percent == last)
            return;
        last = percent;
        shell->emit("kalora:import:progress", nlohmann::ordered_json{{"done", done}, {"total", total}});
    };
}

} // namespace

Reply cmd_kalora_import_ical(CommandContext& ctx, Args const& args) {
    auto path = args.text("inputPath");
    if (!path)
        return error_reply(path.error());
    if (path->empty())
        return error_reply(CommandError::invalid_input("empty input_path"));
    ImportAccess access{refused_folders(ctx), ctx.app().states.try_get<GrantedFiles>()};
    return tenant_job(ctx, [path = std::move(*path), access = std::move(access),
                            progress = import_progress_events(ctx.app().shell)](TenantScopedConn& conn) {
        return reply_of(import_ical_file(conn, path, access, progress), import_report_json);
    });
}

Reply cmd_kalora_export_ical(CommandContext& ctx, Args const& args) {
    auto range = read_optional_event_range(args, "range");
    if (!range)
        return error_reply(range.error());
    auto path = args.text("outputPath");
    if (!path)
        return error_reply(path.error());
    if (path->empty())
        return error_reply(CommandError::invalid_input("empty output_path"));
    auto refused = refused_folders(ctx);
    return tenant_job(ctx,
                      [range = *range, path = std::move(*path), refused = std::move(refused)](TenantScopedConn& conn) {
                          return reply_of(export_ical_file(conn, range, path, refused), export_report_json);
                      });
}

Reply cmd_kalora_search(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    return tenant_job(ctx, [query = std::move(*query)](TenantScopedConn& conn) {
        return reply_list_of(search_events(conn, query), search_hit_json);
    });
}

Reply cmd_kalora_list_colors(CommandContext& ctx, Args const&) {
    return tenant_job(ctx,
                      [](TenantScopedConn& conn) { return reply_list_of(list_event_colors(conn), event_color_json); });
}

} // namespace varelix
