// Document lineage records.
#include "lineage/lineage.h"

#include "core/time.h"
#include "core/unicode_text.h"
#include "db/read_columns.h"

namespace varelix::lineage {

namespace {

// Stores and lists which document was derived from which, one row per tenant, kind and document.
// Both public operations check the kind first, then run one statement on the tenant's connection.
// Failures of a check or of the database come back as AppError, and nothing is written once a
// check has failed.
constexpr std::string_view kinds[] = {"scriva", "tabrio", "deck"};

// Recording the same document again overwrites its row. created_at is replaced too, so the
// document moves to its new place in the order of list_sql. The callers below do not bind :thex,
// which is left to the tenant connection.
constexpr std::string_view record_sql =
    "INSERT INTO document_lineage (tenant_id, kind, document_id, origin_id, audience, created_at) "
    "VALUES (:thex, :kind, :document_id, :origin_id, :audience, :now) "
    "ON CONFLICT (tenant_id, kind, document_id) DO UPDATE SET "
    "origin_id = excluded.origin_id, audience = excluded.audience, created_at = excluded.created_at";

constexpr std::string_view list_sql =
    "SELECT document_id, origin_id, audience, created_at FROM document_lineage "
    "WHERE tenant_id = :thex AND kind = :kind ORDER BY created_at ASC, document_id ASC";

} // namespace

// The message spells the kinds out by hand, so a new entry in the array must be added there as
// well.
std::expected<void, AppError> validate_lineage_kind(std::string_view kind) {
    for (auto known : kinds)
        if (kind == known)
            return {};
    return std::unexpected(AppError::invalid_input(
        "lineage kind must be one of [\"scriva\", \"tabrio\", \"deck\"], got '" + std::string(kind) + "'"));
}

std::expected<void, AppError> record_lineage(db::TenantScopedConn& conn, std::string_view kind,
                                             std::string_view document_id, std::string_view origin_id,
                                             std::string_view audience) {
    if (auto valid = validate_lineage_kind(kind); !valid)
        return std::unexpected(valid.error());
    // The trimmed text is what gets measured and stored: "  board  " is kept as "board", and
    // blanks alone count as empty. The ids are used as given.
    std::string trimmed = trim_white_space(audience);
    if (document_id.empty() || origin_id.empty())
        return std::unexpected(AppError::invalid_input("empty document id"));
    if (document_id == origin_id)
        return std::unexpected(AppError::invalid_input("a document cannot be derived from itself"));
    if (trimmed.empty() || count_characters(trimmed) > max_audience_characters)
        return std::unexpected(AppError::invalid_input("audience is empty or too long"));
    auto written = conn.execute(record_sql, {{":kind", kind},
                                             {":document_id", document_id},
                                             {":origin_id", origin_id},
                                             {":audience", trimmed},
                                             {":now", now_ms()}});
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<LineageEntry, AppError> map_lineage_row(db::Row const& row) {
    LineageEntry entry;
    // Columns are read by position: this order must match the SELECT of list_sql, or origin and
    // audience would silently change places.
    auto read = db::read_columns(row, entry.document_id, entry.origin_id, entry.audience, entry.created_at);
    if (!read)
        return std::unexpected(read.error());
    return entry;
}

std::expected<std::vector<LineageEntry>, AppError> list_lineage(db::TenantScopedConn& conn, std::string_view kind) {
    if (auto valid = validate_lineage_kind(kind); !valid)
        return std::unexpected(valid.error());
    auto rows = conn.query(list_sql, {{":kind", kind}});
    if (!rows)
        return std::unexpected(rows.error());
    std::vector<LineageEntry> entries;
    entries.reserve(rows->size());
    for (auto const& row : *rows) {
        // One unreadable row fails the whole list, so a caller never gets a partial one. No rows
        // at all gives an empty vector.
        auto entry = map_lineage_row(row);
        if (!entry)
            return std::unexpected(entry.error());
        entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace varelix::lineage
