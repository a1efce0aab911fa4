// Which document was derived from which, and for what audience, for the three modules that
// derive documents (SCRIVA documents, TABRIO workbooks, DECKARO decks). The back end stores
// what it is told: ids are not checked against any module, and rows outlive the documents.
// Errors are AppError (the shell-level error), not CommandError.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::lineage {

inline constexpr size_t max_audience_characters = 200;

struct LineageEntry {
    std::string document_id;
    std::string origin_id;
    std::string audience;
    int64_t created_at = 0;
    bool operator==(LineageEntry const&) const = default;
};

// "scriva", "tabrio" or "deck", byte for byte; else InvalidInput
// "lineage kind must be one of ["scriva", "tabrio", "deck"], got '<text>'".
[[nodiscard]] std::expected<void, AppError> validate_lineage_kind(std::string_view kind);

// Records (or replaces) the origin and audience of one derived document. Checks, in order:
// kind, empty ids, an id derived from itself, the trimmed audience (1 to 200 characters).
[[nodiscard]] std::expected<void, AppError> record_lineage(db::TenantScopedConn& conn, std::string_view kind,
                                                           std::string_view document_id, std::string_view origin_id,
                                                           std::string_view audience);

// The rows of one kind, by created_at then document_id.
[[nodiscard]] std::expected<std::vector<LineageEntry>, AppError> list_lineage(db::TenantScopedConn& conn,
                                                                              std::string_view kind);

[[nodiscard]] std::expected<LineageEntry, AppError> map_lineage_row(db::Row const& row);

} // namespace varelix::lineage
