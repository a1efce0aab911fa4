// Audit rows of outside tool calls, written on the connection thread after the wait.
#include "mcp/mcp_audit.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/tenant_context_holder.h"
#include "logfile/log.h"

namespace varelix {

namespace {

// Turns one finished call record into one inserted row. record_mcp_call hands the record to
// insert_row, which takes the tenant's connection from the holder, asks it for the device id,
// derives the outcome and error kind from the optional answer, and then runs the insert. The first
// step that fails ends the attempt with its AppError, which record_mcp_call turns into a warning.
constexpr std::string_view audit_target = "varelix_desktop_lib::mcp::server";

// Both timestamps take the same :now, so a new row starts with equal created_at and updated_at.
// The token counts are a literal NULL because a call record carries none.
constexpr std::string_view insert_sql =
    "INSERT INTO mindra_audit_log (id, tenant_id, device_id, created_at, updated_at, provider, model, task_type, "
    "outcome, request_bytes, response_bytes, tokens_in, tokens_out, duration_ms, error_kind) VALUES (:id, :thex, "
    ":dev, :now, :now, :prov, :model, :task, :outcome, :req, :resp, NULL, NULL, :dur, :ek)";

std::expected<void, AppError> insert_row(TenantContextHolder const& holder, McpCallRecord const& call) {
    auto conn = holder.tenant_conn();
    if (!conn)
        return std::unexpected(conn.error());
    auto device = conn->device_id();
    if (!device)
        return std::unexpected(device.error());
    bool const ok = call.answer && !call.answer->is_error;
    std::optional<std::string> error_kind;
    // A missing answer is filed as a timeout even when the wait ended early because the registry
    // dropped the call, since the record does not tell the two apart. For a successful answer the
    // kind stays empty.
    if (!call.answer)
        error_kind = "timeout";
    else if (call.answer->is_error)
        error_kind = "refused";
    auto inserted = conn->execute(insert_sql, {{":id", new_id()},
                                               {":dev", *device},
                                               {":now", now_ms()},
                                               {":prov", "mcp"},
                                               {":model", "ia-externe"},
                                               {":task", sanitize_task_type(call.tool)},
                                               {":outcome", ok ? "ok" : "error"},
                                               {":req", call.answer ? call.answer->text.size() : 0},
                                               {":resp", call.argument_bytes},
                                               {":dur", call.duration_ms},
                                               {":ek", error_kind}});
    if (!inserted)
        return std::unexpected(inserted.error());
    return {};
}

} // namespace

// Nothing is returned, so a caller cannot tell a written row from a failed one.
void record_mcp_call(TenantContextHolder const& holder, McpCallRecord const& call) {
    if (auto written = insert_row(holder, call); !written)
        log::warn(audit_target, "MCP : écriture du journal d'audit impossible : {}", written.error().message);
}

} // namespace varelix
