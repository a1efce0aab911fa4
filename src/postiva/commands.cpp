// The mail commands: arguments in, one operation on the blocking pool, JSON out. Every
// failure of theirs answers PostivaError. The commands that talk to a server take their
// pooled connection only while the account row is read.
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "postiva/accounts.h"
#include "postiva/mail_reading.h"
#include "postiva/mail_sending.h"
#include "postiva/postiva_error.h"
#include "postiva/wire.h"

namespace varelix {

// Turns each mail command into a reply by reading its arguments first and then handing a closure
// to a job. Commands that list or change accounts go through account_job, whose work receives a
// tenant-scoped connection. Those that test, fetch or send go through network_job, whose work
// receives the tenant context and opens a connection by itself when needed. An argument that
// cannot be read is answered at once, before a job is started. The closures own their values,
// because the job may run after the command has returned.
template <>
struct TenantWire<PostivaError> {
    // network_job hands the same JOIN_FAILURE to blocking_job, so a job that cannot be joined
    // answers alike on both paths.
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};

namespace {

using namespace postiva;

// For work that needs the connection throughout. Server traffic belongs in network_job instead, or
// a slow server would keep a pooled connection busy.
template <typename Work>
Reply account_job(CommandContext& ctx, Work work) {
    return tenant_job<PostivaError>(ctx, std::move(work));
}

// The session's tenant context handed to work(TenantContext const&) on the blocking pool.
template <typename Work>
Reply network_job(CommandContext& ctx, Work work) {
    // Holder and context are resolved here, before the job is queued, so the work runs for the
    // tenant that was current when the command came in, even if the session changes meanwhile.
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return error_reply(PostivaError(context.error()));
    // The closure owns both context and work and captures nothing of ctx, whose lifetime need not
    // reach into the job. It is mutable so that work may have a non-const call operator.
    return blocking_job([context = std::move(*context), work = std::move(work)]() mutable -> Reply { return work(context); },
                        JOIN_FAILURE);
}

} // namespace

Reply cmd_postiva_save_account(CommandContext& ctx, Args const& args) {
    auto input = read_account_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto password = args.text("password");
    if (!password)
        return error_reply(password.error());
    // Input and password are moved into the closure, so the job does not depend on args. reply_of
    // turns the saved account into JSON with account_json, which leaves the password out of the
    // conversion's input.
    return account_job(ctx, [input = std::move(*input), password = std::move(*password)](TenantScopedConn& conn) {
        return reply_of(save_account(conn, input, password), account_json);
    });
}

Reply cmd_postiva_list_accounts(CommandContext& ctx, Args const&) {
    return account_job(ctx, [](TenantScopedConn& conn) { return reply_list_of(list_accounts(conn), account_json); });
}

Reply cmd_postiva_delete_account(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // delete_account yields no value, so reply_of is called without a JSON converter; an unknown
    // id is answered as success too.
    return account_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_account(conn, id)); });
}

Reply cmd_postiva_test(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return network_job(ctx, [id = std::move(*id)](db::TenantContext const& context) {
        return reply_of(test_account(context, id));
    });
}

Reply cmd_postiva_fetch(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // Two layers again: an unreadable limit is an error, an empty one becomes DEFAULT_FETCH_LIMIT
    // below. An explicit 0 is a value and is passed on as 0.
    auto limit = args.optional_uint32("limit");
    if (!limit)
        return error_reply(limit.error());
    return network_job(ctx, [id = std::move(*id), limit = limit->value_or(DEFAULT_FETCH_LIMIT)](
                                db::TenantContext const& context) {
        return reply_list_of(fetch_headers(context, id, limit), header_json);
    });
}

Reply cmd_postiva_fetch_body(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // Unlike the limit of a fetch, the uid has no default: without it there is no message to name.
    auto uid = args.uint32("uid");
    if (!uid)
        return error_reply(uid.error());
    return network_job(ctx, [id = std::move(*id), uid = *uid](db::TenantContext const& context) {
        return reply_of(fetch_body(context, id, uid), body_json);
    });
}

// Arguments are read in the order id, to, subject, body, and the first one that fails decides the
// answer, whatever is wrong with the later ones.
Reply cmd_postiva_send(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto to = args.text("to");
    if (!to)
        return error_reply(to.error());
    auto subject = args.text("subject");
    if (!subject)
        return error_reply(subject.error());
    auto body = args.text("body");
    if (!body)
        return error_reply(body.error());
    return network_job(ctx, [id = std::move(*id), to = std::move(*to), subject = std::move(*subject),
                             body = std::move(*body)](db::TenantContext const& context) {
        return reply_of(send_from_account(context, id, to, subject, body));
    });
}

} // namespace varelix
