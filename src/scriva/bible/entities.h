// Entities of the story bible: create, read, list, edit, trash and restore.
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

// Declares the entity operations with the input, patch and filter structs they take. An entity is
// created from a full input and later changed by a patch that names only the fields to touch,
// while the filter narrows what a listing returns. Every operation reports failure through its
// return value and runs on the tenant connection passed in.
struct EntityInput {
    EntityType type = EntityType::Character;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> properties_json;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    // Empty makes the entity global: it then shows up in the listing of each document of the
    // tenant.
    std::optional<std::string> document_id;
};

// The name cannot be cleared (null keeps it); the type never changes.
struct EntityPatch {
    std::optional<std::string> name;
    Change<std::string> description;
    Change<std::string> properties_json;
    Change<int64_t> color_id;
    Change<std::string> color_hex;
    Change<std::string> document_id;

    // A field added to this struct must be added here too. Otherwise a patch that sets only that
    // field counts as empty and skips the checks in update_entity.
    [[nodiscard]] bool is_empty() const {
        return !name && description.leaves() && properties_json.leaves() && color_id.leaves() &&
               color_hex.leaves() && document_id.leaves();
    }
};

// The conditions combine with AND. A default filter lists all live entities of the tenant.
struct EntityFilter {
    std::optional<std::string> document_id; // its own entities and the global ones
    std::optional<EntityType> type;
    bool include_deleted = false;
};

[[nodiscard]] std::expected<Entity, CommandError> insert_entity(db::TenantScopedConn& conn, EntityInput const& input);
// Also returns trashed entities; an unknown id gives an empty optional, not an error.
[[nodiscard]] std::expected<std::optional<Entity>, CommandError> get_entity(db::TenantScopedConn& conn,
                                                                            std::string const& id);
[[nodiscard]] std::expected<std::vector<Entity>, CommandError> list_entities(db::TenantScopedConn& conn,
                                                                             EntityFilter const& filter);
[[nodiscard]] std::expected<Entity, CommandError> update_entity(db::TenantScopedConn& conn, std::string const& id,
                                                                EntityPatch const& patch);
[[nodiscard]] std::expected<void, CommandError> soft_delete_entity(db::TenantScopedConn& conn,
                                                                   std::string const& id);
// Fails with NotFound when the entity is already live.
[[nodiscard]] std::expected<Entity, CommandError> restore_entity(db::TenantScopedConn& conn, std::string const& id);

} // namespace varelix::scriva::bible
