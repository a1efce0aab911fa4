// Entity facts: dated statements about an entity. Create, list by document or entity, edit
// and trash.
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

struct EntityFactInput {
    std::string entity_id;
    FactKind fact_kind = FactKind::Attribute;
    std::optional<std::string> attribute_key;
    std::optional<std::string> value_text;
    std::optional<std::string> value_ref_id;
    std::optional<std::string> narrative_time_id;
    bool is_transition = false;
    std::optional<std::string> source_mention_id;
    FactOrigin origin = FactOrigin::Manual;
};

// Entity, kind and origin never change after creation.
struct EntityFactPatch {
    Change<std::string> attribute_key;
    Change<std::string> value_text;
    Change<std::string> value_ref_id;
    Change<std::string> narrative_time_id;
    std::optional<bool> is_transition;
    Change<std::string> source_mention_id;

    [[nodiscard]] bool is_empty() const {
        return attribute_key.leaves() && value_text.leaves() && value_ref_id.leaves() &&
               narrative_time_id.leaves() && !is_transition && source_mention_id.leaves();
    }
};

[[nodiscard]] std::expected<EntityFact, CommandError> insert_fact(db::TenantScopedConn& conn,
                                                                  EntityFactInput const& input);
// The live facts placed on a live narrative time of the document (everything with
// `include_deleted`), in story order of the time, then oldest first.
[[nodiscard]] std::expected<std::vector<EntityFact>, CommandError>
load_document_facts(db::TenantScopedConn& conn, std::string const& document_id, bool include_deleted);
// Oldest first.
[[nodiscard]] std::expected<std::vector<EntityFact>, CommandError>
list_facts_by_entity(db::TenantScopedConn& conn, std::string const& entity_id, bool include_deleted);
[[nodiscard]] std::expected<std::optional<EntityFact>, CommandError> get_fact(db::TenantScopedConn& conn,
                                                                              std::string const& id);
[[nodiscard]] std::expected<EntityFact, CommandError> update_fact(db::TenantScopedConn& conn, std::string const& id,
                                                                  EntityFactPatch const& patch);
[[nodiscard]] std::expected<void, CommandError> soft_delete_fact(db::TenantScopedConn& conn, std::string const& id);

} // namespace varelix::scriva::bible
