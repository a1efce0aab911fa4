// Whole-workbook versions: the payload build, taking a version (on request, or
// automatically when the workbook changed since its newest one), the list, the summaries,
// naming and deleting. The restore is in restore.h.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "version_model/snapshot_model.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

// A payload from this size on (a workbook of some 80,000 cells) is never held whole: it is
// written in place into the stored version, with few pages kept in memory, and the memory
// it took is given back once it is stored.
inline constexpr size_t LARGE_PAYLOAD_BYTES = size_t{16} << 20;

struct SpreadsheetSnapshotInput {
    std::string spreadsheet_id;
    std::optional<std::string> label;
    std::optional<std::string> kind;
};

struct SpreadsheetSnapshot {
    std::string id;
    std::string spreadsheet_id;
    std::string name;
    std::string payload_json;
    std::optional<std::string> label;
    int64_t snapshot_at = 0;
    std::string kind;
};

struct BuiltPayload {
    std::string workbook_name;
    std::string payload_json;
};

// Stamps the workbook's last_opened_at (the payload carries that time), then reads its
// sheets, cells, formatting and settings inside one read transaction, so that a version is
// never torn by a write committed meanwhile. NotFound (the id) for a workbook the tenant
// lacks.
[[nodiscard]] std::expected<BuiltPayload, CommandError> build_snapshot_payload(db::TenantScopedConn& conn,
                                                                               std::string_view spreadsheet_id);

// "empty spreadsheet_id", then the kind, then the build and one insert; the label is kept
// exactly as received. The answer carries the payload only when asked for.
[[nodiscard]] std::expected<SpreadsheetSnapshot, CommandError> tabrio_insert_snapshot(
    db::TenantScopedConn& conn, SpreadsheetSnapshotInput const& input,
    VersionPayloads payloads = VersionPayloads::Included);

// A version of kind "auto" when the sheets, cells, formatting or settings differ from the
// newest version's (the workbook record aside), or when there is none; nothing otherwise.
[[nodiscard]] std::expected<std::optional<SpreadsheetSnapshot>, CommandError> tabrio_auto_snapshot(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id, VersionPayloads payloads = VersionPayloads::Included);

// Newest first; [] for a workbook the tenant lacks.
[[nodiscard]] std::expected<std::vector<SpreadsheetSnapshot>, CommandError> tabrio_list_snapshots(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id, VersionPayloads payloads = VersionPayloads::Included);

[[nodiscard]] std::expected<std::vector<SnapshotSummary>, CommandError> tabrio_snapshot_summaries(
    db::TenantScopedConn& conn);

// NotFound "snapshot {}" when the tenant has no such version.
[[nodiscard]] std::expected<void, CommandError> tabrio_rename_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                                       std::optional<std::string> const& label);

// No error for an id that names nothing.
[[nodiscard]] std::expected<void, CommandError> tabrio_delete_snapshot(db::TenantScopedConn& conn, std::string_view id);

} // namespace varelix::tabrio
