// Entity fact operations. The four references a fact stores are checked against the
// session's tenant before any write.
#include "scriva/bible/facts.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/query_mapped.h"
#include "db/sql_text.h"
#include "scriva/bible/limits.h"
#include "scriva/bible/patching.h"
#include "scriva/bible/references.h"
#include "scriva/bible/soft_delete.h"
#include "scriva/bible/text_rules.h"

namespace varelix::scriva::bible {

namespace {

// Stores, lists, edits and trashes facts, each tied to one entity and optionally to a narrative
// time, a second entity and a source mention. Inserts and updates check text lengths first and
// then references, and write only when both pass. The two listings build on fixed SELECT texts and
// share one query helper, while updates go through patch_row with get_fact as the loader. A fact
// has no document column in these statements: it belongs to a document through its narrative time.
constexpr std::string_view insert_sql =
    "INSERT INTO scriva_entity_facts (id, tenant_id, entity_id, fact_kind, attribute_key, value_text, value_ref_id, "
    "narrative_time_id, is_transition, source_mention_id, origin, created_at, updated_at, deleted_at, device_id) "
    "VALUES (:id, :thex, :ent, :kind, :ak, :vt, :vr, :nt, :is_tr, :sm, :origin, :now, :now, NULL, :dev)";

// Qualified with f. because the joined time table also has columns such as id and deleted_at,
// which would be ambiguous on their own. Rows read with this list and with fact_columns go through
// the same map_fact_row, so a column added to one belongs in the other.
constexpr char fact_columns_f[] =
    "f.id, f.entity_id, f.fact_kind, f.attribute_key, f.value_text, f.value_ref_id, f.narrative_time_id, "
    "f.is_transition, f.source_mention_id, f.origin, f.created_at, f.updated_at, f.deleted_at";

// The inner join drops facts without a narrative time, whatever the deleted filter says. The
// document is matched on the time and not on the entity, so a fact about a global entity is found
// as well.
constexpr auto by_document_sql =
    db::sql_concat("SELECT ", fact_columns_f,
                   " FROM scriva_entity_facts f JOIN scriva_narrative_time t ON t.id = f.narrative_time_id"
                   " WHERE f.tenant_id = :thex AND t.document_id = :doc");

// No join here, so facts without a narrative time are included, unlike in the listing by document.
constexpr auto by_entity_sql =
    db::sql_concat("SELECT ", fact_columns, " FROM scriva_entity_facts WHERE tenant_id = :thex AND entity_id = :ent");

// Finds trashed facts too, as there is no condition on deleted_at.
constexpr auto get_sql =
    db::sql_concat("SELECT ", fact_columns, " FROM scriva_entity_facts WHERE id = :id AND tenant_id = :thex");

// Entity, kind and origin are absent from the SET list, which is what keeps them fixed after
// creation. All other editable columns are written together, so the merged fact must be bound.
constexpr std::string_view update_sql =
    "UPDATE scriva_entity_facts SET attribute_key = :ak, value_text = :vt, value_ref_id = :vr, "
    "narrative_time_id = :nt, is_transition = :is_tr, source_mention_id = :sm, updated_at = :now, device_id = :dev "
    "WHERE id = :id AND tenant_id = :thex";

// A fact already in the trash matches no row and keeps its first deletion time.
constexpr std::string_view trash_sql = "UPDATE scriva_entity_facts SET deleted_at = :now, device_id = :dev "
                                       "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// Checks length only. Whether a key is required depends on the fact kind, which insert_fact tests
// itself.
std::expected<void, CommandError> check_texts(std::optional<std::string> const& attribute_key,
                                              std::optional<std::string> const& value_text) {
    if (attribute_key)
        if (auto ok = check_bytes(*attribute_key, bible_limits::attribute_key_bytes, ScrivaError::AttributeKeyTooLong);
            !ok)
            return ok;
    if (value_text)
        if (auto ok = check_bytes(*value_text, bible_limits::value_text_bytes, ScrivaError::ValueTextTooLong); !ok)
            return ok;
    return {};
}

// Every reference the fact is about to hold names a row of the tenant.
std::expected<void, CommandError> check_references(db::TenantScopedConn& conn,
                                                   std::optional<std::string> const& entity_id,
                                                   std::optional<std::string> const& value_ref_id,
                                                   std::optional<std::string> const& narrative_time_id,
                                                   std::optional<std::string> const& source_mention_id) {
    // Pairs each id with the table it must exist in; value_ref_id points at an entity, just like
    // entity_id. The pairs hold addresses to avoid copying the strings, which is fine because the
    // parameters outlive the loop. The first bad reference in this order decides the error.
    for (auto const& [table, id] : {std::pair{ReferencedTable::Entity, &entity_id},
                                    std::pair{ReferencedTable::Entity, &value_ref_id},
                                    std::pair{ReferencedTable::NarrativeTime, &narrative_time_id},
                                    std::pair{ReferencedTable::Mention, &source_mention_id}})
        if (auto ok = check_tenant_reference(conn, table, *id); !ok)
            return ok;
    return {};
}

// Common end of both listings: runs the finished statement and maps its rows, passing a failure on
// as an error instead of a shorter list.
std::expected<std::vector<EntityFact>, CommandError> query_facts(db::TenantScopedConn& conn, std::string const& sql,
                                                                 db::Params const& params) {
    auto facts = db::query_mapped(conn, sql, params, map_fact_row);
    if (!facts)
        return failed(facts.error());
    return std::move(*facts);
}

} // namespace

std::expected<EntityFact, CommandError> insert_fact(db::TenantScopedConn& conn, EntityFactInput const& input) {
    // Tested here, ahead of the reference checks, so that an empty id gets its own error.
    if (input.entity_id.empty())
        return failed(scriva_error(ScrivaError::NewEntityIdEmpty));
    if (auto ok = check_texts(input.attribute_key, input.value_text); !ok)
        return failed(ok.error());
    // Only attribute facts need a key, and a key of nothing but white space counts as missing. The
    // trimmed text is used for this test alone: " eyes " passes and is stored with its spaces.
    if (input.fact_kind == FactKind::Attribute &&
        (!input.attribute_key || trim_white_space(*input.attribute_key).empty()))
        return failed(scriva_error(ScrivaError::AttributeKeyRequired));
    if (auto ok = check_references(conn, input.entity_id, input.value_ref_id, input.narrative_time_id,
                                   input.source_mention_id);
        !ok)
        return failed(ok.error());

    // One reading serves both timestamps, so a new fact has equal created_at and updated_at.
    auto const now = now_ms();
    EntityFact fact{.id = new_id(),
                    .entity_id = input.entity_id,
                    .fact_kind = input.fact_kind,
                    .attribute_key = input.attribute_key,
                    .value_text = input.value_text,
                    .value_ref_id = input.value_ref_id,
                    .narrative_time_id = input.narrative_time_id,
                    .is_transition = input.is_transition,
                    .source_mention_id = input.source_mention_id,
                    .origin = input.origin,
                    .created_at = now,
                    .updated_at = now,
                    .deleted_at = std::nullopt};
    // Fetched before the insert, so a failure to get the device id leaves no row behind.
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    auto inserted = conn.execute(insert_sql, {{":id", fact.id},
                                              {":ent", fact.entity_id},
                                              {":kind", fact_kind_text(fact.fact_kind)},
                                              {":ak", fact.attribute_key},
                                              {":vt", fact.value_text},
                                              {":vr", fact.value_ref_id},
                                              {":nt", fact.narrative_time_id},
                                              {":is_tr", fact.is_transition ? 1 : 0},
                                              {":sm", fact.source_mention_id},
                                              {":origin", fact_origin_text(fact.origin)},
                                              {":now", fact.created_at},
                                              {":dev", *device}});
    if (!inserted)
        return failed(inserted.error());
    return fact;
}

std::expected<std::vector<EntityFact>, CommandError>
load_document_facts(db::TenantScopedConn& conn, std::string const& document_id, bool include_deleted) {
    if (document_id.empty())
        return failed(scriva_error(ScrivaError::EmptyDocumentId));
    std::string sql(by_document_sql);
    // Both tables are tested: a live fact whose narrative time is in the trash is hidden too. With
    // include_deleted neither test applies.
    if (!include_deleted)
        sql += " AND f.deleted_at IS NULL AND t.deleted_at IS NULL";
    // Story order wins over age: a fact at story order 1 created at 900 comes before one at story
    // order 2 created at 100. Creation time only decides between facts with equal story order.
    sql += " ORDER BY t.story_order ASC, f.created_at ASC";
    return query_facts(conn, sql, {{":doc", document_id}});
}

std::expected<std::vector<EntityFact>, CommandError>
list_facts_by_entity(db::TenantScopedConn& conn, std::string const& entity_id, bool include_deleted) {
    if (entity_id.empty())
        return failed(scriva_error(ScrivaError::EmptyEntityId));
    std::string sql(by_entity_sql);
    if (!include_deleted)
        sql += " AND deleted_at IS NULL";
    sql += " ORDER BY created_at ASC";
    return query_facts(conn, sql, {{":ent", entity_id}});
}

// An empty optional means no such fact for this tenant; errors are kept for a failed query or a
// row that cannot be mapped.
std::expected<std::optional<EntityFact>, CommandError> get_fact(db::TenantScopedConn& conn, std::string const& id) {
    auto row = conn.query_optional(get_sql, {{":id", id}});
    if (!row)
        return failed(row.error());
    if (!*row)
        return std::optional<EntityFact>{};
    auto fact = map_fact_row(**row);
    if (!fact)
        return failed(fact.error());
    return std::optional<EntityFact>(std::move(*fact));
}

std::expected<EntityFact, CommandError> update_fact(db::TenantScopedConn& conn, std::string const& id,
                                                    EntityFactPatch const& patch) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    // Only values in the patch are checked. An empty patch skips this step and is still passed on,
    // with the flag telling patch_row that nothing changes.
    if (!patch.is_empty()) {
        if (auto ok = check_texts(set_value(patch.attribute_key), set_value(patch.value_text)); !ok)
            return failed(ok.error());
        // The entity is passed as nullopt because a patch cannot move a fact to another entity.
        if (auto ok = check_references(conn, std::nullopt, set_value(patch.value_ref_id),
                                       set_value(patch.narrative_time_id), set_value(patch.source_mention_id));
            !ok)
            return failed(ok.error());
    }
    return patch_row<EntityFact>(
        conn, id, patch.is_empty(), get_fact,
        [&](EntityFact& fact) {
            fact.attribute_key = merged(patch.attribute_key, fact.attribute_key);
            fact.value_text = merged(patch.value_text, fact.value_text);
            fact.value_ref_id = merged(patch.value_ref_id, fact.value_ref_id);
            fact.narrative_time_id = merged(patch.narrative_time_id, fact.narrative_time_id);
            // A plain optional is enough here, since a flag cannot be cleared: absent keeps the
            // stored value, and an explicit false overwrites a stored true.
            fact.is_transition = patch.is_transition.value_or(fact.is_transition);
            fact.source_mention_id = merged(patch.source_mention_id, fact.source_mention_id);
        },
        [&](EntityFact const& fact, std::string const& device) {
            // Takes the values from the merged fact, so untouched fields are written back as
            // loaded, and :now comes from its updated_at, which the merge callback leaves alone.
            return conn.execute(update_sql, {{":id", id},
                                             {":ak", fact.attribute_key},
                                             {":vt", fact.value_text},
                                             {":vr", fact.value_ref_id},
                                             {":nt", fact.narrative_time_id},
                                             {":is_tr", fact.is_transition ? 1 : 0},
                                             {":sm", fact.source_mention_id},
                                             {":now", fact.updated_at},
                                             {":dev", device}});
        });
}

// Hands over this table's own trash statement; the row stays in place and disappears only from
// reads that filter on deleted_at.
std::expected<void, CommandError> soft_delete_fact(db::TenantScopedConn& conn, std::string const& id) {
    return soft_delete_row(conn, trash_sql, id);
}

} // namespace varelix::scriva::bible
