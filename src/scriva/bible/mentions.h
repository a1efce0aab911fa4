// Mentions: where a document's text names an entity. The page computes them; the back end
// stores a document's list and answers it by document or by entity.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/bible/records.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::scriva::bible {

struct MentionInput {
    std::string entity_id;
    int64_t position_from = 0;
    int64_t position_to = 0;
    std::optional<std::string> text_snippet;
};

// Makes the document's stored mentions exactly `mentions` (less those naming no entity of
// the tenant), in one transaction. A stored mention equal to a new one (same entity,
// positions and snippet) is kept with its id, so the facts that cite it keep citing it.
// The answer lists the stored mentions in input order.
[[nodiscard]] std::expected<std::vector<Mention>, CommandError>
reindex_mentions(db::TenantScopedConn& conn, std::string const& document_id, std::vector<MentionInput> const& mentions);
// Outside trashed documents; newest document first, then by position.
[[nodiscard]] std::expected<std::vector<MentionWithDocument>, CommandError>
list_mentions_by_entity(db::TenantScopedConn& conn, std::string const& entity_id);
// Of live entities, by position.
[[nodiscard]] std::expected<std::vector<MentionWithEntity>, CommandError>
list_mentions_by_document(db::TenantScopedConn& conn, std::string const& document_id);

} // namespace varelix::scriva::bible
