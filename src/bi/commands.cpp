// The dashboard commands: arguments in, one body on the blocking pool, JSON out. Every
// failure of theirs answers BiError.
#include "bi/bi_error.h"
#include "bi/dashboards.h"
#include "bi/describe.h"
#include "bi/sample.h"
#include "bi/sandbox.h"
#include "bi/source_scope.h"
#include "bi/sql.h"
#include "bi/wire.h"
#include "context/storage_state.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"

namespace varelix {

// A closed session answers SessionRequired, a job that fails to answer "task join: …".
template <>
struct TenantWire<bi::BiError> {
    // Turns dashboard commands into background jobs and their results into JSON replies. A command
    // that takes arguments reads them first, so a malformed argument is answered before the
    // session is looked at. Query, description and sample then check the session through
    // signed_in_storage and run in blocking_job under a permit of the shared QuerySemaphore. The
    // stored-dashboard commands go through store_job, which hands their work a tenant connection.
    // Jobs own what they use, moved or copied into the lambda, because they run apart from the
    // command's own call.
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};

namespace {

using namespace bi;

// Fixes the error type to BiError, so the TenantWire specialisation above decides how session and
// join failures are worded.
template <typename Work>
Reply store_job(CommandContext& ctx, Work work) {
    return tenant_job<BiError>(ctx, std::move(work));
}

// The signed-in check of the commands that open a dashboards database; the application's
// own database is never touched by them.
std::expected<std::shared_ptr<StorageState>, Reply> signed_in_storage(CommandContext& ctx) {
    // Both states are looked up before the session test, so a state that cannot be had is reported
    // as its own error, not as SessionRequired.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return std::unexpected(error_reply(holder.error()));
    auto storage = ctx.state<StorageState>("storage");
    if (!storage)
        return std::unexpected(error_reply(storage.error()));
    if (!(*holder)->tenant_context_is_active())
        return std::unexpected(error_reply(BiError(BiError::Kind::SessionRequired)));
    return *storage;
}

// Runs the session check first, then builds the policy from the file scope and the storage state;
// either failure comes back as a finished reply that the command returns unchanged.
std::expected<SourceAccessPolicy, Reply> engine_policy(CommandContext& ctx) {
    auto storage = signed_in_storage(ctx);
    if (!storage)
        return std::unexpected(std::move(storage.error()));
    auto policy = source_access_policy(ctx.app().states.try_get<SourceFileScope>(), **storage);
    if (!policy)
        return std::unexpected(error_reply(policy.error()));
    return std::move(*policy);
}

} // namespace

Reply cmd_bi_query(CommandContext& ctx, Args const& args) {
    auto input = read_query_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto policy = engine_policy(ctx);
    if (!policy)
        return std::move(policy.error());
    return blocking_job([input = std::move(*input), policy = std::move(*policy)] {
        // Taken inside the job, so any wait for a free slot holds up the job and not the caller;
        // the permit is held until the reply is built.
        auto permit = QuerySemaphore::shared().acquire();
        return reply_of(run_bi_query(input, policy), query_result_json);
    });
}

Reply cmd_bi_describe_source(CommandContext& ctx, Args const& args) {
    auto source = read_source(args, "source");
    if (!source)
        return error_reply(source.error());
    auto policy = engine_policy(ctx);
    if (!policy)
        return std::move(policy.error());
    return blocking_job([source = std::move(*source), policy = std::move(*policy)] {
        // A description opens a database as large as a query's: it counts against the same
        // limit, so many at once cannot exhaust memory.
        auto permit = QuerySemaphore::shared().acquire();
        return reply_of(describe_source(source, policy), description_json);
    });
}

Reply cmd_bi_create_sample(CommandContext& ctx, Args const&) {
    auto storage = signed_in_storage(ctx);
    if (!storage)
        return std::move(storage.error());
    // Only the folder path goes into the job; no source is read, so no access policy is built.
    return blocking_job([folder = sample_folder((*storage)->app_dir)] {
        auto permit = QuerySemaphore::shared().acquire();
        return reply_of(create_sample_data(folder), sample_json);
    });
}

Reply cmd_bi_list_dashboards(CommandContext& ctx, Args const&) {
    return store_job(ctx, [](TenantScopedConn& conn) { return reply_list_of(list_dashboards(conn), dashboard_json); });
}

Reply cmd_bi_get_dashboard(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // An unknown id is no error here: get_dashboard gives an empty optional, unlike update and
    // delete, which answer NotFound.
    return store_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(get_dashboard(conn, id), dashboard_json);
    });
}

Reply cmd_bi_create_dashboard(CommandContext& ctx, Args const& args) {
    auto input = read_dashboard_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return store_job(ctx, [command = std::string(ctx.command()), request_id = std::move(*request_id),
                           input = std::move(*input)](TenantScopedConn& conn) {
        // The reply is memoised under the command name and requestId; the command name was copied
        // so that the job does not depend on ctx.
        return memoised_reply(command, request_id,
                              [&] { return reply_of(insert_dashboard(conn, input), dashboard_json); });
    });
}

Reply cmd_bi_update_dashboard(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_dashboard_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return store_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_dashboard(conn, id, patch), dashboard_json);
    });
}

Reply cmd_bi_delete_dashboard(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return store_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_dashboard(conn, id)); });
}

} // namespace varelix
