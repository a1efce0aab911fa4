// The audit log of the exchanges that left the computer: one row per cloud call, written
// by the caller whatever the outcome, never holding content, prompt, reply or key.
#pragma once

#include "core/task_type.h"
#include "db/tenant.h"
#include "mindra/mindra_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::mindra {

struct AuditEntry {
    std::string provider = {};
    std::string model = {};
    bool ok = false;
    int64_t request_bytes = 0;
    std::optional<int64_t> response_bytes = {};
    std::optional<int64_t> tokens_in = {};
    std::optional<int64_t> tokens_out = {};
    int64_t duration_ms = 0;
    std::optional<std::string> error_kind = {};
};

struct AuditLogRow {
    std::string id;
    int64_t created_at = 0;
    std::string provider;
    std::string model;
    std::string task_type;
    std::string outcome;
    int64_t request_bytes = 0;
    std::optional<int64_t> response_bytes;
    std::optional<int64_t> tokens_in;
    std::optional<int64_t> tokens_out;
    int64_t duration_ms = 0;
    std::optional<std::string> error_kind;
};

inline constexpr int64_t AUDIT_DEFAULT_LIMIT = 100;
inline constexpr int64_t AUDIT_MAX_LIMIT = 500;

[[nodiscard]] std::expected<void, MindraError> insert_audit_entry(db::TenantScopedConn& conn, AuditEntry const& entry,
                                                                 std::string_view task_type);
// Newest first, at most `limit` clamped to 1..500 (absent: 100).
[[nodiscard]] std::expected<std::vector<AuditLogRow>, MindraError> list_audit_log(db::TenantScopedConn& conn,
                                                                                 std::optional<int64_t> limit);
// The number of the tenant's rows deleted.
[[nodiscard]] std::expected<int64_t, MindraError> clear_audit_log(db::TenantScopedConn& conn);

// The error class of a failed call, from the error's kind and cause.
[[nodiscard]] std::string audit_error_kind(MindraError const& error);

} // namespace varelix::mindra
