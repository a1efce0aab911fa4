// The action-plan commands: arguments in, one operation on the blocking pool, JSON out.
// Every failure of theirs answers PlanActionError.
#include "core/time.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "plan_action/actions.h"
#include "plan_action/listing.h"
#include "plan_action/plan_action_error.h"
#include "plan_action/project_metadata.h"
#include "plan_action/source_lookups.h"
#include "plan_action/sources.h"
#include "plan_action/stats.h"
#include "plan_action/tags.h"
#include "plan_action/wire.h"

namespace varelix {

// A closed session answers SessionRequired, a job that fails to answer "task join: …".
template <>
struct TenantWire<PlanActionError> {
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};

namespace {

using namespace plan_action;

// Fixes PlanActionError as the error type of the job, so the commands below need not repeat it.
// `work` receives the tenant connection and returns the Reply.
template <typename Work>
Reply plan_job(CommandContext& ctx, Work work) {
    return tenant_job<PlanActionError>(ctx, std::move(work));
}

// remove_source and mark_source_removed: the three texts naming a source on an action.
struct SourceArgs {
    std::string action_id;
    std::string source_type;
    std::string source_id;
    // Called inside the job, on the SourceArgs the closure owns, so its three texts are alive
    // while the operation uses the key.
    [[nodiscard]] SourceKey key() const { return {action_id, source_type, source_id}; }
};

// Reads in a fixed order, so with several bad arguments the error names the first of actionId,
// sourceType and sourceId.
std::expected<SourceArgs, ArgError> read_source_args(Args const& args) {
    auto action_id = args.text("actionId");
    if (!action_id)
        return std::unexpected(action_id.error());
    auto source_type = args.text("sourceType");
    if (!source_type)
        return std::unexpected(source_type.error());
    auto source_id = args.text("sourceId");
    if (!source_id)
        return std::unexpected(source_id.error());
    return SourceArgs{std::move(*action_id), std::move(*source_type), std::move(*source_id)};
}

// The tag commands that name an action and a tag.
template <typename Operation>
Reply tag_command(CommandContext& ctx, Args const& args, Operation operation) {
    // Arguments are read before the job is created: a bad one is answered at once, without a
    // connection.
    auto action_id = args.text("actionId");
    if (!action_id)
        return error_reply(action_id.error());
    auto tag = args.text("tag");
    if (!tag)
        return error_reply(tag.error());
    // The closure takes ownership of both texts because `args` is only borrowed from the caller.
    // The operation is copied in and must accept the connection, the action id and the tag, in
    // that order.
    return plan_job(ctx, [action_id = std::move(*action_id), tag = std::move(*tag), operation](TenantScopedConn& conn) {
        return reply_of(operation(conn, action_id, tag));
    });
}

} // namespace

Reply cmd_plan_action_create_action(CommandContext& ctx, Args const& args) {
    auto input = read_action_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // May be absent without being an error; a value that cannot be read still stops the command
    // before the job starts.
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // The command name is copied into a string of its own, so the job does not depend on `ctx` for
    // it.
    return plan_job(ctx, [command = std::string(ctx.command()), request_id = std::move(*request_id),
                          input = std::move(*input)](TenantScopedConn& conn) {
        // The insertion is passed as a callable, not as a finished reply, so memoised_reply
        // controls whether it runs. Creation needs this because insert_action makes a new id each
        // time: repeating the same request would add a second action.
        return memoised_reply(command, request_id, [&] { return reply_of(insert_action(conn, input), action_json); });
    });
}

Reply cmd_plan_action_read_action(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // The shape shared by the commands here: the closure owns its arguments, calls one operation,
    // and reply_of turns the value or the error into the Reply, using action_json for the value.
    return plan_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(read_action(conn, id), action_json);
    });
}

Reply cmd_plan_action_list_actions(CommandContext& ctx, Args const& args) {
    // The whole request is parsed here, so list_actions works on a typed value and never sees the
    // JSON.
    auto request = read_list_request(args, "request");
    if (!request)
        return error_reply(request.error());
    return plan_job(ctx, [request = std::move(*request)](TenantScopedConn& conn) {
        return reply_of(list_actions(conn, request), page_json);
    });
}

Reply cmd_plan_action_update_action(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // The patch keeps "absent" and "cleared" apart for the description, due date, parent and
    // completion time; update_action relies on that to leave a field alone or to empty it.
    auto patch = read_action_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return plan_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_action(conn, id, patch), action_json);
    });
}

Reply cmd_plan_action_delete_action(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // No JSON converter is given because delete_action returns no value, just success or an error.
    return plan_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_action(conn, id)); });
}

Reply cmd_plan_action_get_stats(CommandContext& ctx, Args const&) {
    // The clock is read inside the job, so the statistics refer to the moment they are computed,
    // not to when the command arrived.
    return plan_job(ctx, [](TenantScopedConn& conn) { return reply_of(get_action_stats(conn, now_ms()), stats_json); });
}

Reply cmd_plan_action_list_tags_for_action(CommandContext& ctx, Args const& args) {
    auto action_id = args.text("actionId");
    if (!action_id)
        return error_reply(action_id.error());
    // The tags go to reply_of without a converter, unlike actions and sources, which have their
    // own JSON functions.
    return plan_job(ctx, [action_id = std::move(*action_id)](TenantScopedConn& conn) {
        return reply_of(list_tags_for_action(conn, action_id));
    });
}

// Shares tag_command with removal, so both commands read the same arguments in the same order and
// differ just in the operation.
Reply cmd_plan_action_add_tag(CommandContext& ctx, Args const& args) { return tag_command(ctx, args, add_tag); }

Reply cmd_plan_action_remove_tag(CommandContext& ctx, Args const& args) { return tag_command(ctx, args, remove_tag); }

// Takes no arguments: the result depends on the tenant connection alone.
Reply cmd_plan_action_list_all_tags(CommandContext& ctx, Args const&) {
    return plan_job(ctx, [](TenantScopedConn& conn) { return reply_of(list_all_tags(conn)); });
}

Reply cmd_plan_action_list_sources_for_action(CommandContext& ctx, Args const& args) {
    auto action_id = args.text("actionId");
    if (!action_id)
        return error_reply(action_id.error());
    return plan_job(ctx, [action_id = std::move(*action_id)](TenantScopedConn& conn) {
        // reply_list_of takes the converter of one element, so source_json describes a single
        // source and not the list.
        return reply_list_of(list_sources_for_action(conn, action_id), source_json);
    });
}

Reply cmd_plan_action_add_source(CommandContext& ctx, Args const& args) {
    // The source arrives as one record under "source", whereas removing or flagging it takes three
    // separate texts.
    auto source = read_action_source(args, "source");
    if (!source)
        return error_reply(source.error());
    return plan_job(ctx, [source = std::move(*source)](TenantScopedConn& conn) {
        return reply_of(add_source(conn, source));
    });
}

Reply cmd_plan_action_remove_source(CommandContext& ctx, Args const& args) {
    auto source = read_source_args(args);
    if (!source)
        return error_reply(source.error());
    // The key is built when the job runs, from the closure's own copy of the three texts.
    return plan_job(ctx, [source = std::move(*source)](TenantScopedConn& conn) {
        return reply_of(remove_source(conn, source.key()));
    });
}

Reply cmd_plan_action_mark_source_removed(CommandContext& ctx, Args const& args) {
    auto source = read_source_args(args);
    if (!source)
        return error_reply(source.error());
    // The time is taken when the command arrives and carried into the job, so waiting for the pool
    // does not shift the recorded moment. The statistics command does the opposite.
    return plan_job(ctx, [source = std::move(*source), at = now_ms()](TenantScopedConn& conn) {
        return reply_of(flag_source_removed(conn, source.key(), at));
    });
}

Reply cmd_plan_action_list_sources_for_actions(CommandContext& ctx, Args const& args) {
    auto action_ids = args.text_list("actionIds");
    if (!action_ids)
        return error_reply(action_ids.error());
    // One job and one operation serve the whole list of ids, sparing the pages a command for each
    // action. The converter handles the grouped result as a whole, hence reply_of and not
    // reply_list_of.
    return plan_job(ctx, [action_ids = std::move(*action_ids)](TenantScopedConn& conn) {
        return reply_of(list_sources_for_actions(conn, action_ids), sources_by_action_json);
    });
}

Reply cmd_plan_action_count_by_source_paths(CommandContext& ctx, Args const& args) {
    auto source_type = args.text("sourceType");
    if (!source_type)
        return error_reply(source_type.error());
    auto paths = args.text_list("canonicalPaths");
    if (!paths)
        return error_reply(paths.error());
    // The paths are passed on as received; this command does not resolve or normalise them, so the
    // caller must send the canonical form.
    return plan_job(ctx, [source_type = std::move(*source_type), paths = std::move(*paths)](TenantScopedConn& conn) {
        return reply_of(count_by_source_paths(conn, source_type, paths), counts_json);
    });
}

Reply cmd_plan_action_count_by_sources(CommandContext& ctx, Args const& args) {
    auto source_type = args.text("sourceType");
    if (!source_type)
        return error_reply(source_type.error());
    auto source_ids = args.text_list("sourceIds");
    if (!source_ids)
        return error_reply(source_ids.error());
    // Counterpart of the count by paths, for sources named by id; both answer through counts_json,
    // so the pages get the same form from either.
    return plan_job(ctx,
                    [source_type = std::move(*source_type), source_ids = std::move(*source_ids)](TenantScopedConn& conn) {
                        return reply_of(count_by_sources(conn, source_type, source_ids), counts_json);
                    });
}

Reply cmd_plan_action_list_actions_by_source(CommandContext& ctx, Args const& args) {
    auto source_type = args.text("sourceType");
    if (!source_type)
        return error_reply(source_type.error());
    auto source_id = args.text("sourceId");
    if (!source_id)
        return error_reply(source_id.error());
    // Looks from a source to its actions, the reverse of listing an action's sources, so each
    // element is written with action_json.
    return plan_job(ctx, [source_type = std::move(*source_type), source_id = std::move(*source_id)](TenantScopedConn& conn) {
        return reply_list_of(list_actions_by_source(conn, source_type, source_id), action_json);
    });
}

Reply cmd_plan_action_read_project_metadata(CommandContext& ctx, Args const& args) {
    auto action_id = args.text("actionId");
    if (!action_id)
        return error_reply(action_id.error());
    // Metadata is asked for by the id of its action, not by an id of its own.
    return plan_job(ctx, [action_id = std::move(*action_id)](TenantScopedConn& conn) {
        return reply_of(read_project_metadata(conn, action_id), metadata_json);
    });
}

Reply cmd_plan_action_upsert_project_metadata(CommandContext& ctx, Args const& args) {
    // The record is read complete before the job starts, so a malformed one never reaches the
    // database.
    auto metadata = read_metadata_record(args, "metadata");
    if (!metadata)
        return error_reply(metadata.error());
    return plan_job(ctx, [metadata = std::move(*metadata)](TenantScopedConn& conn) {
        return reply_of(upsert_project_metadata(conn, metadata));
    });
}

} // namespace varelix
