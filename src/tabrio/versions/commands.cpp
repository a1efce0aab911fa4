// The workbook version commands: arguments in, one operation on the blocking pool, JSON
// out. Creating a version remembers its reply under its requestId.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "ipc/version_payloads.h"
#include "tabrio/cells.h"
#include "tabrio/versions/restore.h"
#include "tabrio/versions/versions.h"
#include "tabrio/wire.h"

namespace varelix {

using namespace tabrio;

// Each command reads its arguments first and answers a faulty one at once, before any job is
// started. The values then move into a lambda that owns them, because the job must not depend on
// the caller's Args, and the lambda turns the store's result or error into a reply. Creating a
// version goes through memoised_tenant_job with the request id; the other commands use tenant_job
// and keep no reply.
Reply cmd_tabrio_create_snapshot(CommandContext& ctx, Args const& args) {
    auto input = read_snapshot_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(tabrio_insert_snapshot(conn, input),
                        [](SpreadsheetSnapshot s) { return spreadsheet_snapshot_json(std::move(s)); });
    });
}

// Has three outcomes: an error, a success holding null when no version was taken, or the new
// version as JSON. The payload choice goes both to the store call and to the JSON writer, so the
// two agree.
Reply cmd_tabrio_auto_snapshot(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto payloads = version_payloads_asked(args, "withPayload");
    if (!payloads)
        return error_reply(payloads.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), payloads = *payloads](TenantScopedConn& conn) {
        auto taken = tabrio_auto_snapshot(conn, spreadsheet_id, payloads);
        if (!taken)
            return error_reply(taken.error());
        // The outer result was checked above; this tests the optional inside it, so null here is a
        // success and not a failure.
        if (!*taken)
            return ok_reply(nullptr);
        // Measured before the move below, after which the size of payload_json can no longer be
        // relied on. A payload of exactly LARGE_PAYLOAD_BYTES counts as large.
        bool const large = (*taken)->payload_json.size() >= LARGE_PAYLOAD_BYTES;
        // The new version's payload moves into the answer rather than being copied.
        auto reply = ok_reply(spreadsheet_snapshot_json(std::move(**taken), payloads));
        if (large)
            release_free_memory(conn);
        return reply;
    });
}

Reply cmd_tabrio_list_snapshots(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    // The argument is "withPayloads" here but "withPayload" in the automatic command; the two
    // names are not interchangeable.
    auto payloads = version_payloads_asked(args, "withPayloads");
    if (!payloads)
        return error_reply(payloads.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), payloads = *payloads](TenantScopedConn& conn) {
        return reply_list_of(
            tabrio_list_snapshots(conn, spreadsheet_id, payloads),
            [payloads](SpreadsheetSnapshot const& s) { return spreadsheet_snapshot_json(s, payloads); });
    });
}

// Reads no argument, so nothing is refused before the job; the tenant's connection is all that the
// store call is given.
Reply cmd_tabrio_snapshot_summaries(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) {
        return reply_list_of(tabrio_snapshot_summaries(conn), [](SnapshotSummary const& summary) {
            return snapshot_summary_json(summary, "spreadsheet_id");
        });
    });
}

Reply cmd_tabrio_restore_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    return tenant_job(ctx, [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        // The answer is written as a workbook, not as the version that was restored.
        return reply_of(tabrio_restore_snapshot(conn, snapshot_id), spreadsheet_json);
    });
}

Reply cmd_tabrio_rename_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // Read after the id, so when both arguments are faulty the id's error is the one answered.
    auto label = args.optional_text("label");
    if (!label)
        return error_reply(label.error());
    return tenant_job(ctx, [id = std::move(*id), label = std::move(*label)](TenantScopedConn& conn) {
        return reply_of(tabrio_rename_snapshot(conn, id, label));
    });
}

Reply cmd_tabrio_delete_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(
        ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(tabrio_delete_snapshot(conn, id)); });
}

} // namespace varelix
