// The calendar commands: arguments in, one operation on the blocking pool, JSON out. No
// SQL here.
#include "ipc/command.h"
#include "ipc/tenant_command.h"
#include "kalora/wire.h"
#include "storage/storage_state.h"

namespace varelix {

namespace {

using namespace kalora;

template <typename Work>
Reply on_conn(TenantContext context, Work work) {
    return job_on_tenant_conn(std::move(context), std::move(work), to_command_error, JOIN_FAILURE);
}

std::expected<TenantContext, Reply> session(CommandContext& ctx) {
    return tenant_context_or_reply(ctx, to_command_error);
}

Reply event_reply(std::expected<Event, CommandError> const& result) {
    return result ? ok_reply(event_json(*result)) : error_reply(result.error());
}

template <typename T>
Reply json_reply(std::expected<T, CommandError> const& result, nlohmann::ordered_json (*write)(T const&)) {
    return result ? ok_reply(write(*result)) : error_reply(result.error());
}

} // namespace

Reply cmd_kalora_create_event(CommandContext& ctx, Args const& args) {
    auto input = read_event_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [input = std::move(*input), request_id = std::move(*request_id)](
                                           TenantScopedConn& conn) {
        return event_reply(create_event(conn, input, request_id));
    });
}

Reply cmd_kalora_get_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [id = std::move(*id)](TenantScopedConn& conn) {
        auto event = get_event_by_id_text(conn, id);
        if (!event)
            return error_reply(event.error());
        return *event ? ok_reply(event_json(**event)) : ok_reply();
    });
}

Reply cmd_kalora_update_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_event_input(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    auto scope = read_edit_scope(args, "scope");
    if (!scope)
        return error_reply(scope.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    // Every scope rewrites the stored event: the front end edits one occurrence by
    // excluding it and creating a stand-alone event.
    return on_conn(std::move(*tenant), [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return event_reply(update_event(conn, id, patch));
    });
}

Reply cmd_kalora_list_events(CommandContext& ctx, Args const& args) {
    auto range = read_event_range(args, "range");
    if (!range)
        return error_reply(range.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [range = *range](TenantScopedConn& conn) {
        return json_reply(list_occurrences(conn, range), &occurrences_json);
    });
}

Reply cmd_kalora_exclude_occurrence(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto start = args.int64("occurrenceStartsAt");
    if (!start)
        return error_reply(start.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [id = std::move(*id), start = *start](TenantScopedConn& conn) {
        return event_reply(exclude_occurrence(conn, id, start));
    });
}

Reply cmd_kalora_delete_event(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto scope = read_edit_scope(args, "scope");
    if (!scope)
        return error_reply(scope.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [id = std::move(*id), scope = *scope](TenantScopedConn& conn) {
        return reply_of(delete_event(conn, id, scope));
    });
}

Reply cmd_kalora_import_ical(CommandContext& ctx, Args const& args) {
    auto path = args.text("inputPath");
    if (!path)
        return error_reply(path.error());
    if (path->empty())
        return error_reply(CommandError::invalid_input("empty input_path"));
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [path = std::move(*path)](TenantScopedConn& conn) {
        return json_reply(import_ical_file(conn, path), &import_report_json);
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
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    auto storage = ctx.state<StorageState>("storage");
    if (!storage)
        return error_reply(storage.error());
    // The program's own folders never receive an export: a file written there could be
    // taken for, or replace, the database, its key files or its settings.
    std::vector<std::filesystem::path> refused{(*storage)->app_dir, (*storage)->data_dir,
                                               tenant->pool->path().parent_path()};
    return on_conn(std::move(*tenant), [range = *range, path = std::move(*path),
                                        refused = std::move(refused)](TenantScopedConn& conn) {
        return json_reply(export_ical_file(conn, range, path, refused), &export_report_json);
    });
}

Reply cmd_kalora_search(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [query = std::move(*query)](TenantScopedConn& conn) {
        return json_reply(search_events(conn, query), &search_hits_json);
    });
}

Reply cmd_kalora_list_colors(CommandContext& ctx, Args const& args) {
    (void)args;
    auto tenant = session(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_conn(std::move(*tenant), [](TenantScopedConn& conn) {
        return json_reply(list_event_colors(conn), &colors_json);
    });
}

} // namespace varelix
