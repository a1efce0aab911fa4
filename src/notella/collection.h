// The whole tenant's resolved links between live notes and live tags of live notes, in one
// call each, for the notes graph. Read-only; no order.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace varelix::notella {

struct NoteLinkPair {
    std::string source_note_id;
    std::string target_note_id;
};

// (note id, tag) pairs.
[[nodiscard]] std::expected<std::vector<std::pair<std::string, std::string>>, CommandError> list_all_note_tags(
    db::TenantScopedConn& conn);
// Distinct (source, target) pairs.
[[nodiscard]] std::expected<std::vector<NoteLinkPair>, CommandError> list_all_links(db::TenantScopedConn& conn);

} // namespace varelix::notella
