// The story bible's records as the back end stores and hands them out, with their row
// readers. Every SELECT that feeds a reader lists the reader's columns constant, in order.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::scriva::bible {

// Defines the records of the story bible, their enumerations, and the column lists that tie each
// SELECT to its reader. A query puts a column constant in its SELECT, and the matching map
// function reads the values back by position, so a constant and its reader must change together.
// Enumerators double as indexes into the text arrays of the implementation, so their order matters
// there as well. A filled deleted_at marks a trashed row, and an empty one a live row.
enum class EntityType { Character, Location, Object, Source, Concept, Audience };
enum class FactKind { Attribute, Presence, Possession, Order };
enum class FactOrigin { Manual, Text, Mindra };

// Exact comparison with the lower-case names: no trimming, no case folding.
[[nodiscard]] std::optional<EntityType> parse_entity_type(std::string_view text);
[[nodiscard]] std::optional<FactKind> parse_fact_kind(std::string_view text);
[[nodiscard]] std::optional<FactOrigin> parse_fact_origin(std::string_view text);
// The view points at a string literal, so it stays valid for the life of the program.
[[nodiscard]] std::string_view entity_type_text(EntityType type);
[[nodiscard]] std::string_view fact_kind_text(FactKind kind);
[[nodiscard]] std::string_view fact_origin_text(FactOrigin origin);

struct Entity {
    std::string id;
    std::optional<std::string> document_id; // none: global to the tenant
    EntityType type = EntityType::Character;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> properties_json;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> deleted_at;
};

struct NarrativeTime {
    std::string id;
    std::string document_id;
    std::string label;
    // Equal values are allowed; listing puts the earlier created_at first among them.
    int64_t story_order = 0;
    std::optional<int64_t> narrative_order;
    std::optional<std::string> description;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> deleted_at;
};

struct EntityFact {
    std::string id;
    std::string entity_id;
    FactKind fact_kind = FactKind::Attribute;
    std::optional<std::string> attribute_key;
    std::optional<std::string> value_text;
    std::optional<std::string> value_ref_id;
    std::optional<std::string> narrative_time_id;
    bool is_transition = false;
    // The mention this fact cites, if there is one. reindex_mentions gives an unchanged mention
    // its old id back, which keeps this reference good across a reindex.
    std::optional<std::string> source_mention_id;
    FactOrigin origin = FactOrigin::Manual;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> deleted_at;
};

struct Mention {
    std::string id;
    std::string document_id;
    std::string entity_id;
    // New mentions are checked to have 0 <= position_from <= position_to, so an empty range is
    // possible.
    int64_t position_from = 0;
    int64_t position_to = 0;
    std::optional<std::string> text_snippet;
    // A mention kept by a reindex retains its first creation time; only inserted ones get a new
    // one.
    int64_t created_at = 0;
};

struct MentionWithDocument {
    Mention mention;
    std::string document_title;
};

struct MentionWithEntity {
    Mention mention;
    std::string entity_name;
    std::string entity_type; // the stored text
    std::optional<int64_t> entity_color_id;
};

// color_hex comes last here, after deleted_at, although the struct declares it next to color_id.
// The reader follows this order and not that of the members.
inline constexpr char entity_columns[] =
    "id, document_id, type, name, description, properties_json, color_id, created_at, updated_at, deleted_at, "
    "color_hex";
inline constexpr char narrative_time_columns[] =
    "id, document_id, label, story_order, narrative_order, description, created_at, updated_at, deleted_at";
// map_fact_row names the positions of fact_kind and origin, 2 and 9, in its errors, so a column
// added before either of them shifts those numbers.
inline constexpr char fact_columns[] =
    "id, entity_id, fact_kind, attribute_key, value_text, value_ref_id, narrative_time_id, is_transition, "
    "source_mention_id, origin, created_at, updated_at, deleted_at";
// The prefix requires the query to give scriva_mentions the alias m. It also keeps id apart from
// the id of the table joined to it.
inline constexpr char mention_columns[] =
    "m.id, m.document_id, m.entity_id, m.position_from, m.position_to, m.text_snippet, m.created_at";

// Besides a failed read, a stored type outside the known texts is an error, so one such row yields
// no Entity.
[[nodiscard]] std::expected<Entity, AppError> map_entity_row(db::Row const& row);
[[nodiscard]] std::expected<NarrativeTime, AppError> map_narrative_time_row(db::Row const& row);
[[nodiscard]] std::expected<EntityFact, AppError> map_fact_row(db::Row const& row);
[[nodiscard]] std::expected<Mention, AppError> map_mention_row(db::Row const& row);
// The seven mention columns first, then the extra ones of each list.
[[nodiscard]] std::expected<MentionWithDocument, AppError> map_mention_with_document_row(db::Row const& row);
[[nodiscard]] std::expected<MentionWithEntity, AppError> map_mention_with_entity_row(db::Row const& row);

} // namespace varelix::scriva::bible
