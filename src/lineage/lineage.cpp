// Document lineage records.
#include "lineage/lineage.h"

#include "core/time.h"
#include "core/unicode_text.h"

namespace varelix::lineage {

namespace {

constexpr std::string_view kinds[] = {"scriva", "tabrio", "deck"};

constexpr std::string_view record_sql =
    "INSERT INTO document_lineage (tenant_id, kind, document_id, origin_id, audience, created_at) "
    "VALUES (:thex, :kind, :doc, :origin, :audience, :now) "
    "ON CONFLICT (tenant_id, kind, document_id) DO UPDATE SET "
    "origin_id = excluded.origin_id, audience = excluded.audience, created_at = excluded.created_at";

constexpr std::string_view list_sql =
    "SELECT document_id, origin_id, audience, created_at FROM document_lineage "
    "WHERE tenant_id = :thex AND kind = :kind ORDER BY created_at ASC, document_id ASC";

} // namespace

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
    std::string trimmed = trim_white_space(audience);
    if (document_id.empty() || origin_id.empty())
        return std::unexpected(AppError::invalid_input("empty document id"));
    if (document_id == origin_id)
        return std::unexpected(AppError::invalid_input("a document cannot be derived from itself"));
    if (trimmed.empty() || count_characters(trimmed) > max_audience_characters)
        return std::unexpected(AppError::invalid_input("audience is empty or too long"));
    auto written = conn.execute(record_sql, {{":kind", kind},
                                             {":doc", document_id},
                                             {":origin", origin_id},
                                             {":audience", trimmed},
                                             {":now", now_ms()}});
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<LineageEntry, AppError> map_lineage_row(db::Row const& row) {
    LineageEntry entry;
    std::string* texts[] = {&entry.document_id, &entry.origin_id, &entry.audience};
    for (size_t i = 0; i < 3; ++i) {
        auto text = row.get<std::string>(i);
        if (!text)
            return std::unexpected(text.error());
        *texts[i] = std::move(*text);
    }
    auto created_at = row.get<int64_t>(3);
    if (!created_at)
        return std::unexpected(created_at.error());
    entry.created_at = *created_at;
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
        auto entry = map_lineage_row(row);
        if (!entry)
            return std::unexpected(entry.error());
        entries.push_back(std::move(*entry));
    }
    return entries;
}

nlohmann::ordered_json lineage_entry_json(LineageEntry const& entry) {
    nlohmann::ordered_json out;
    out["document_id"] = entry.document_id;
    out["origin_id"] = entry.origin_id;
    out["audience"] = entry.audience;
    out["created_at"] = entry.created_at;
    return out;
}

} // namespace varelix::lineage
