// The lineage commands. Unlike the module commands they answer AppError: no session is
// PermissionDenied, and a failed job is "task join error: …".
#include "ipc/tenant_job.h"
#include "lineage/lineage.h"
#include "lineage/wire.h"

namespace varelix {

// Turns the lineage commands' JSON arguments into calls on the lineage functions. Arguments are
// read one by one and the first failure is the reply, before a job is started. Checks on their
// content happen inside the job, where record_lineage or list_lineage answers.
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
    // The captures own the strings, because record_lineage takes views and copies nothing before
    // its own checks.
    return tenant_job<AppError>(ctx, [kind = std::move(*kind), document_id = std::move(*document_id),
                                      origin_id = std::move(*origin_id),
                                      audience = std::move(*audience)](TenantScopedConn& conn) {
        return reply_of(lineage::record_lineage(conn, kind, document_id, origin_id, audience));
    });
}

Reply cmd_lineage_list(CommandContext& ctx, Args const& args) {
    auto kind = args.text("kind");
    if (!kind)
        return error_reply(kind.error());
    // Each row goes through lineage_entry_json; an unknown kind comes back as an error, not as an
    // empty list.
    return tenant_job<AppError>(ctx, [kind = std::move(*kind)](TenantScopedConn& conn) {
        return reply_list_of(lineage::list_lineage(conn, kind), lineage::lineage_entry_json);
    });
}

} // namespace varelix
