// The document commands: arguments in, one operation on the blocking pool, JSON out. No SQL
// here; the operations live in documents, trash_search, listing and versions.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "scriva/document.h"
#include "scriva/document_snapshot.h"
#include "scriva/documents.h"
#include "scriva/listing.h"
#include "scriva/trash_search.h"
#include "scriva/versions.h"
#include "scriva/wire.h"

namespace varelix {

namespace {

using namespace scriva;

// Both list commands: `filterDeleted` absent, null or false lists the live documents.
Reply list_command(CommandContext& ctx, Args const& args, ListContent content) {
    auto filter_deleted = args.optional_boolean("filterDeleted");
    if (!filter_deleted)
        return error_reply(filter_deleted.error());
    // Two layers are unwrapped: the arrow reaches through the successful read to the optional
    // inside, and value_or then settles an absent flag.
    auto scope = filter_deleted->value_or(false) ? ListScope::Trash : ListScope::Live;
    // The job captures just two enum values by copy, so it needs nothing from args once it runs.
    return tenant_job(ctx, [scope, content](TenantScopedConn& conn) {
        return reply_list_of(list_documents(conn, scope, content), document_json);
    });
}

} // namespace

// The only command here that takes a requestId and runs through memoised_tenant_job; the others
// use the plain tenant_job. Both arguments are read before any job starts, so a malformed call
// ends without one.
Reply cmd_scriva_create_document(CommandContext& ctx, Args const& args) {
    auto input = read_document_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // The input is moved into the closure so that the job owns its data, as args is only borrowed
    // from the caller. The request id is passed on even when it is absent.
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(insert_document(conn, input), document_json);
    });
}

// Shows the pattern of most commands here: read the arguments, reply at once if one is bad, then
// let reply_of turn the operation's result into a reply, with document_json as the writer for its
// value.
Reply cmd_scriva_get_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(load_document(conn, id), document_json);
    });
}

// The id is read before the patch, so a call with both wrong reports the id. Success answers with
// a document, written as in cmd_scriva_get_document.
Reply cmd_scriva_update_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_document_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(update_document(conn, id, patch), document_json);
    });
}

Reply cmd_scriva_search_documents(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    // The query goes on exactly as received; trimming or an empty query is a matter for
    // search_documents.
    return tenant_job(ctx, [query = std::move(*query)](TenantScopedConn& conn) {
        return reply_list_of(search_documents(conn, query), document_json);
    });
}

Reply cmd_scriva_delete_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // No writer is given to reply_of, so success carries no record, unlike the restore below,
    // which answers with the document.
    return tenant_job(
        ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(soft_delete_document(conn, id)); });
}

Reply cmd_scriva_restore_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(restore_document(conn, id), document_json);
    });
}

Reply cmd_scriva_list_documents(CommandContext& ctx, Args const& args) {
    return list_command(ctx, args, ListContent::Full);
}

// Differs from the full list only in the content asked for; the filter and the document_json
// writer are shared.
Reply cmd_scriva_list_document_heads(CommandContext& ctx, Args const& args) {
    return list_command(ctx, args, ListContent::HeadsOnly);
}

Reply cmd_scriva_create_snapshot(CommandContext& ctx, Args const& args) {
    auto input = read_snapshot_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // The job stores the version and answers with it in the same form as the list and get commands
    // below.
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(create_snapshot(conn, input), snapshot_json);
    });
}

Reply cmd_scriva_list_snapshots(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    return tenant_job(ctx, [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        return reply_list_of(list_snapshots(conn, document_id), snapshot_json);
    });
}

Reply cmd_scriva_get_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    return tenant_job(ctx, [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        return reply_of(get_snapshot(conn, snapshot_id), snapshot_json);
    });
}

Reply cmd_scriva_restore_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    // Takes a version's id but answers with a document, hence document_json and not snapshot_json.
    return tenant_job(ctx, [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        return reply_of(restore_snapshot(conn, snapshot_id), document_json);
    });
}

// The argument is called "id" here and in the rename, but "snapshotId" in get and restore; callers
// depend on these exact names.
Reply cmd_scriva_delete_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx,
                      [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(delete_snapshot(conn, id)); });
}

Reply cmd_scriva_rename_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // An absent label is not an error: it reaches rename_snapshot as an empty optional.
    auto label = args.optional_text("label");
    if (!label)
        return error_reply(label.error());
    return tenant_job(ctx, [id = std::move(*id), label = std::move(*label)](TenantScopedConn& conn) {
        return reply_of(rename_snapshot(conn, id, label));
    });
}

// Reads no arguments, so the session's tenant alone sets the scope.
Reply cmd_scriva_snapshot_summaries(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) {
        // The lambda fixes the second argument of snapshot_summary_json, the key name, because the
        // list writer is called with one record at a time.
        return reply_list_of(document_snapshot_summaries(conn), [](SnapshotSummary const& summary) {
            return snapshot_summary_json(summary, "document_id");
        });
    });
}

} // namespace varelix
