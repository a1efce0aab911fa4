// Narrative times: the points of a document's timeline. Create, list, edit and trash.
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "db/tenant.h"
#include "scriva/bible/records.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::scriva::bible {

// Carries the input of a new narrative time and the patch of an existing one to the functions that
// store them. The input needs a document and a label, while the patch can leave every member alone
// and names no document, because a time stays with the one it was created in.
struct NarrativeTimeInput {
    std::string document_id;
    std::string label;
    int64_t story_order = 0;
    // May be null, and listing does not sort by it; only story_order and then created_at decide
    // the order.
    std::optional<int64_t> narrative_order;
    std::optional<std::string> description;
};

// Label and story order cannot be cleared (null keeps them).
struct NarrativeTimePatch {
    std::optional<std::string> label;
    std::optional<int64_t> story_order;
    // Needs three states, since the column is nullable: leave the value, clear it to null, or set
    // a new one.
    Change<int64_t> narrative_order;
    Change<std::string> description;

    // When true, update_narrative_time only reads the row, and updated_at does not move. A new
    // member has to be tested here too, or a patch with nothing else in it would be dropped.
    [[nodiscard]] bool is_empty() const {
        return !label && !story_order && narrative_order.leaves() && description.leaves();
    }
};

[[nodiscard]] std::expected<NarrativeTime, CommandError> insert_narrative_time(db::TenantScopedConn& conn,
                                                                               NarrativeTimeInput const& input);
// In story order, earlier creation first among equals.
[[nodiscard]] std::expected<std::vector<NarrativeTime>, CommandError>
load_narrative_times(db::TenantScopedConn& conn, std::string const& document_id, bool include_deleted);
// An unknown id gives an empty optional and not an error. Trashed times are returned as well.
[[nodiscard]] std::expected<std::optional<NarrativeTime>, CommandError> get_narrative_time(db::TenantScopedConn& conn,
                                                                                           std::string const& id);
// Unlike the read above, an unknown id is a NotFound error here.
[[nodiscard]] std::expected<NarrativeTime, CommandError>
update_narrative_time(db::TenantScopedConn& conn, std::string const& id, NarrativeTimePatch const& patch);
[[nodiscard]] std::expected<void, CommandError> soft_delete_narrative_time(db::TenantScopedConn& conn,
                                                                           std::string const& id);

} // namespace varelix::scriva::bible
