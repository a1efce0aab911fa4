// The document commands: arguments in, one operation on the blocking pool, JSON out. No SQL
// here; the operations live in documents, trash_search, listing and versions.
#include "ipc/command.h"
#include "scriva/command_support.h"
#include "scriva/document.h"
#include "scriva/document_snapshot.h"
#include "scriva/documents.h"
#include "scriva/listing.h"
#include "scriva/trash_search.h"
#include "scriva/versions.h"

namespace varelix {

namespace {

using namespace scriva;

template <typename T>
nlohmann::ordered_json json_array(std::vector<T> const& items, nlohmann::ordered_json (*write)(T const&)) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}

Reply document_reply(std::expected<Document, CommandError> const& result) {
    return result ? ok_reply(document_json(*result)) : error_reply(result.error());
}

Reply documents_reply(std::expected<std::vector<Document>, CommandError> const& result) {
    return result ? ok_reply(json_array(*result, &document_json)) : error_reply(result.error());
}

Reply snapshot_reply(std::expected<DocumentSnapshot, CommandError> const& result) {
    return result ? ok_reply(snapshot_json(*result)) : error_reply(result.error());
}

// Both list commands: `filterDeleted` absent, null or false lists the live documents.
Reply list_command(CommandContext& ctx, Args const& args, ListContent content) {
    auto filter_deleted = args.optional_boolean("filterDeleted");
    if (!filter_deleted)
        return error_reply(filter_deleted.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    auto scope = filter_deleted->value_or(false) ? ListScope::Trash : ListScope::Live;
    return on_tenant_conn(std::move(*tenant), [scope, content](TenantScopedConn& conn) {
        return documents_reply(list_documents(conn, scope, content));
    });
}

} // namespace

Reply cmd_scriva_create_document(CommandContext& ctx, Args const& args) {
    auto input = read_document_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [input = std::move(*input), request_id = std::move(*request_id)](
                                                  TenantScopedConn& conn) {
        return document_reply(create_document_idempotent(conn, request_id, input));
    });
}

Reply cmd_scriva_get_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id)](TenantScopedConn& conn) {
        auto document = load_document(conn, id);
        if (!document)
            return error_reply(document.error());
        return *document ? ok_reply(document_json(**document)) : ok_reply();
    });
}

Reply cmd_scriva_update_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_document_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return document_reply(update_document(conn, id, patch));
    });
}

Reply cmd_scriva_search_documents(CommandContext& ctx, Args const& args) {
    auto query = args.text("query");
    if (!query)
        return error_reply(query.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [query = std::move(*query)](TenantScopedConn& conn) {
        return documents_reply(search_documents(conn, query));
    });
}

Reply cmd_scriva_delete_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(soft_delete_document(conn, id));
    });
}

Reply cmd_scriva_restore_document(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id)](TenantScopedConn& conn) {
        return document_reply(restore_document(conn, id));
    });
}

Reply cmd_scriva_list_documents(CommandContext& ctx, Args const& args) {
    return list_command(ctx, args, ListContent::Full);
}

Reply cmd_scriva_list_document_heads(CommandContext& ctx, Args const& args) {
    return list_command(ctx, args, ListContent::HeadsOnly);
}

Reply cmd_scriva_create_snapshot(CommandContext& ctx, Args const& args) {
    auto input = read_snapshot_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [input = std::move(*input)](TenantScopedConn& conn) {
        return snapshot_reply(create_snapshot(conn, input));
    });
}

Reply cmd_scriva_list_snapshots(CommandContext& ctx, Args const& args) {
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [document_id = std::move(*document_id)](TenantScopedConn& conn) {
        auto snapshots = list_snapshots(conn, document_id);
        return snapshots ? ok_reply(json_array(*snapshots, &snapshot_json)) : error_reply(snapshots.error());
    });
}

Reply cmd_scriva_get_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        return snapshot_reply(get_snapshot(conn, snapshot_id));
    });
}

Reply cmd_scriva_restore_snapshot(CommandContext& ctx, Args const& args) {
    auto snapshot_id = args.text("snapshotId");
    if (!snapshot_id)
        return error_reply(snapshot_id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [snapshot_id = std::move(*snapshot_id)](TenantScopedConn& conn) {
        return document_reply(restore_snapshot(conn, snapshot_id));
    });
}

Reply cmd_scriva_delete_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(delete_snapshot(conn, id));
    });
}

Reply cmd_scriva_rename_snapshot(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto label = args.optional_text("label");
    if (!label)
        return error_reply(label.error());
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [id = std::move(*id), label = std::move(*label)](TenantScopedConn& conn) {
        return reply_of(rename_snapshot(conn, id, label));
    });
}

Reply cmd_scriva_snapshot_summaries(CommandContext& ctx, Args const&) {
    auto tenant = command_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_tenant_conn(std::move(*tenant), [](TenantScopedConn& conn) {
        auto summaries = document_snapshot_summaries(conn);
        if (!summaries)
            return error_reply(summaries.error());
        auto out = nlohmann::ordered_json::array();
        for (auto const& summary : *summaries)
            out.push_back(snapshot_summary_json(summary, "document_id"));
        return ok_reply(std::move(out));
    });
}

} // namespace varelix
