// Writing, listing and clearing the assistant's audit log.
#include "mindra/audit_log.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/query_mapped.h"
#include "db/read_columns.h"

#include <algorithm>
#include <utility>

namespace varelix::mindra {

namespace {

// Stores one row per assistant exchange and reads or deletes the rows of one tenant through a
// tenant-scoped connection. The three statements use the parameter `:thex` for the tenant, and
// none of the functions here puts it in its own parameter list. Database failures are wrapped as
// MindraError, the type in which the callers also get their other assistant errors.
// audit_error_kind supplies the short class names for a failed call; it only maps an error to text
// and writes nothing itself.
constexpr std::string_view INSERT_ENTRY =
    "INSERT INTO mindra_audit_log (id, tenant_id, device_id, created_at, updated_at, provider, model, task_type, "
    "outcome, request_bytes, response_bytes, tokens_in, tokens_out, duration_ms, error_kind) VALUES (:id, :thex, "
    ":dev, :now, :now, :prov, :model, :task, :outcome, :req, :resp, :ti, :to, :dur, :ek)";
// The column order is a contract with list_audit_log, which reads the columns by position; a
// column added or moved here must be changed there too. Rows with the same created_at have no
// defined order among themselves.
constexpr std::string_view SELECT_ROWS =
    "SELECT id, created_at, provider, model, task_type, outcome, request_bytes, response_bytes, tokens_in, "
    "tokens_out, duration_ms, error_kind FROM mindra_audit_log WHERE tenant_id = :thex "
    "ORDER BY created_at DESC LIMIT :lim";
constexpr std::string_view DELETE_ROWS = "DELETE FROM mindra_audit_log WHERE tenant_id = :thex";

char const* cause_name(MindraError::Cause cause) {
    using Cause = MindraError::Cause;
    // There is no default case, so a compiler can warn when a new cause is added without a name.
    // Reaching the line after the switch is undefined behaviour.
    switch (cause) {
    case Cause::Auth: return "auth";
    case Cause::RateLimit: return "rate_limit";
    case Cause::Server: return "server";
    case Cause::Network: return "network";
    case Cause::Refusal: return "refusal";
    case Cause::TooLarge: return "too_large";
    case Cause::BadResponse: return "bad_response";
    case Cause::CloudError: return "cloud_error";
    }
    std::unreachable();
}

} // namespace

// Writes the row in a single statement, with the id and time made here rather than taken from the
// entry. `entry.ok` decides the outcome column alone; error_kind is stored as given, and the two
// are not checked against each other.
std::expected<void, MindraError> insert_audit_entry(db::TenantScopedConn& conn, AuditEntry const& entry,
                                                   std::string_view task_type) {
    auto id = new_id();
    // One reading of the clock fills both created_at and updated_at, so a new row has them equal.
    auto now = now_ms();
    auto device = conn.device_id();
    // Without a device id nothing is inserted, and the caller gets the error.
    if (!device)
        return std::unexpected(MindraError(device.error()));
    auto inserted = conn.execute(INSERT_ENTRY, {{":id", id},
                                                {":dev", *device},
                                                {":now", now},
                                                {":prov", entry.provider},
                                                {":model", entry.model},
                                                {":task", task_type},
                                                {":outcome", entry.ok ? "ok" : "error"},
                                                {":req", entry.request_bytes},
                                                {":resp", entry.response_bytes},
                                                {":ti", entry.tokens_in},
                                                {":to", entry.tokens_out},
                                                {":dur", entry.duration_ms},
                                                {":ek", entry.error_kind}});
    if (!inserted)
        return std::unexpected(MindraError(inserted.error()));
    return {};
}

std::expected<std::vector<AuditLogRow>, MindraError> list_audit_log(db::TenantScopedConn& conn,
                                                                   std::optional<int64_t> limit) {
    // The clamp keeps zero and negative values away from LIMIT: absent gives 100, 0 and -5 give 1,
    // 9999 gives 500.
    auto count = std::clamp<int64_t>(limit.value_or(AUDIT_DEFAULT_LIMIT), 1, AUDIT_MAX_LIMIT);
    auto rows = db::query_mapped(conn, SELECT_ROWS, {{":lim", count}},
                                 [](db::Row const& row) -> std::expected<AuditLogRow, AppError> {
                                     AuditLogRow r;
                                     // Twelve targets for the twelve selected columns, in the same
                                     // order. A column that cannot be read as its field's type
                                     // makes the row an error instead of a partly filled entry.
                                     auto read = db::read_columns(row, r.id, r.created_at, r.provider, r.model,
                                                                  r.task_type, r.outcome, r.request_bytes,
                                                                  r.response_bytes, r.tokens_in, r.tokens_out,
                                                                  r.duration_ms, r.error_kind);
                                     if (!read)
                                         return std::unexpected(read.error());
                                     return r;
                                 });
    if (!rows)
        return std::unexpected(MindraError(rows.error()));
    // Moves the vector out of the local result, so the rows are not copied.
    return std::move(*rows);
}

// Takes no age or count limit: the tenant's whole log goes. The count comes from execute, and an
// empty log is a success.
std::expected<int64_t, MindraError> clear_audit_log(db::TenantScopedConn& conn) {
    auto deleted = conn.execute(DELETE_ROWS);
    if (!deleted)
        return std::unexpected(MindraError(deleted.error()));
    return *deleted;
}

std::string audit_error_kind(MindraError const& error) {
    switch (error.kind) {
    case MindraError::Kind::InvalidInput: return "invalid_input";
    case MindraError::Kind::ApiKeyMissing: return "api_key_missing";
    // A provider error without a cause is logged as "cloud_error", the same name as the explicit
    // CloudError cause.
    case MindraError::Kind::CloudProvider: return cause_name(error.cause.value_or(MindraError::Cause::CloudError));
    // Kinds not listed above share the name "internal", so a new kind is logged that way until it
    // gets a case of its own.
    default: return "internal";
    }
}

} // namespace varelix::mindra
