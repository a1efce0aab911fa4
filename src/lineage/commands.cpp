// The lineage commands. Unlike the module commands they answer AppError: no session is
// PermissionDenied, and a failed job is "task join error: …".
#include "ipc/tenant_command.h"
#include "lineage/lineage.h"

namespace varelix {

namespace {

// The AppError itself is the lineage commands' answer.
AppError as_app_error(AppError const& error) { return error; }

std::expected<TenantContext, Reply> lineage_tenant_context(CommandContext& ctx) {
    return tenant_context_or_reply(ctx, as_app_error);
}

template <typename Work>
Reply on_lineage_conn(TenantContext context, Work work) {
    return job_on_tenant_conn(std::move(context), std::move(work), as_app_error, APP_JOIN_FAILURE);
}

} // namespace

Reply cmd_lineage_record(CommandContext& ctx, Args const& args) {
    auto kind = args.text("kind");
    if (!kind)
        return error_reply(kind.error());
    auto document_id = args.text("documentId");
    if (!document_id)
        return error_reply(document_id.error());
    auto origin_id = args.text("originId");
    if (!origin_id)
        return error_reply(origin_id.error());
    auto audience = args.text("audience");
    if (!audience)
        return error_reply(audience.error());
    auto tenant = lineage_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_lineage_conn(std::move(*tenant), [kind = std::move(*kind), document_id = std::move(*document_id),
                                                origin_id = std::move(*origin_id),
                                                audience = std::move(*audience)](TenantScopedConn& conn) {
        return reply_of(lineage::record_lineage(conn, kind, document_id, origin_id, audience));
    });
}

Reply cmd_lineage_list(CommandContext& ctx, Args const& args) {
    auto kind = args.text("kind");
    if (!kind)
        return error_reply(kind.error());
    auto tenant = lineage_tenant_context(ctx);
    if (!tenant)
        return std::move(tenant.error());
    return on_lineage_conn(std::move(*tenant), [kind = std::move(*kind)](TenantScopedConn& conn) {
        auto entries = lineage::list_lineage(conn, kind);
        if (!entries)
            return error_reply(entries.error());
        auto out = nlohmann::ordered_json::array();
        for (auto const& entry : *entries)
            out.push_back(lineage::lineage_entry_json(entry));
        return ok_reply(std::move(out));
    });
}

} // namespace varelix
