// Entity operations. Every statement filters on the session's tenant; a document an entity
// is tied to must be one of the tenant's.
#include "scriva/bible/entities.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/sql_text.h"
#include "scriva/bible/limits.h"
#include "scriva/bible/patching.h"
#include "scriva/bible/references.h"
#include "scriva/bible/soft_delete.h"
#include "scriva/bible/text_rules.h"
#include "scriva/document_rules.h"

namespace varelix::scriva::bible {

namespace {

// Creates, reads, lists, edits, trashes and restores entities through a tenant-scoped connection.
// Inserts and updates run their text, color and document checks before anything is written, so
// rejected input leaves the table as it was. Updates hand get_entity to patch_row as the loader,
// together with one callback that merges the patch and one that writes the row. Trashing only
// stamps deleted_at, which is why a restore can bring the same row back. The calls here never list
// :thex among their parameters, so that binding has to come from the connection.
constexpr std::string_view insert_sql =
    "INSERT INTO scriva_entities (id, tenant_id, document_id, type, name, description, properties_json, color_id, "
    "color_hex, created_at, updated_at, deleted_at, device_id) VALUES (:id, :thex, :doc_id, :type, :name, "
    ":description, :properties_json, :color_id, :color_hex, :now, :now, NULL, :dev)";

// No condition on deleted_at, so trashed rows are found too. Callers that care must look at
// deleted_at themselves.
constexpr auto get_sql =
    db::sql_concat("SELECT ", entity_columns, " FROM scriva_entities WHERE id = :id AND tenant_id = :thex");

// Ends inside the WHERE clause on purpose: list_entities appends further conditions that start
// with AND, then the ordering.
constexpr auto list_sql = db::sql_concat("SELECT ", entity_columns, " FROM scriva_entities WHERE tenant_id = :thex");

// Writes every editable column at once, so the values bound must be the merged entity and not just
// the patched fields. Type and created_at are left out and keep their stored values.
constexpr std::string_view update_sql =
    "UPDATE scriva_entities SET name = :name, description = :description, properties_json = :properties_json, "
    "color_id = :color_id, color_hex = :color_hex, document_id = :document_id, updated_at = :now, device_id = :dev "
    "WHERE id = :id AND tenant_id = :thex";

// The deleted_at IS NULL condition makes a second trashing match no row, so the time of the first
// one is kept.
constexpr std::string_view trash_sql = "UPDATE scriva_entities SET deleted_at = :now, device_id = :dev "
                                       "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// Matches trashed rows only. A live entity gives zero changed rows, which restore_entity turns
// into NotFound.
constexpr std::string_view restore_sql = "UPDATE scriva_entities SET deleted_at = NULL, device_id = :dev "
                                         "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NOT NULL";

// Shared by insert and update. Absent values are skipped, and the first failing check decides the
// error, in the order description, properties, color id, color hex.
std::expected<void, CommandError> check_optional_fields(std::optional<std::string> const& description,
                                                        std::optional<std::string> const& properties_json,
                                                        std::optional<int64_t> const& color_id,
                                                        std::optional<std::string> const& color_hex) {
    if (description)
        if (auto ok = check_bytes(*description, bible_limits::description_bytes, ScrivaError::DescriptionTooLong); !ok)
            return ok;
    if (properties_json)
        if (auto ok = check_bytes(*properties_json, bible_limits::properties_bytes, ScrivaError::PropertiesTooLong);
            !ok)
            return ok;
    if (color_id)
        if (auto ok = check_color_id(*color_id); !ok)
            return ok;
    if (color_hex)
        if (auto ok = check_color_hex(*color_hex); !ok)
            return ok;
    return {};
}

// Callers must store the returned string and not their input, since the result is the checked form
// of the name. The limit counts bytes: 200 bytes hold 200 ASCII letters but only 100 letters of
// two bytes each, such as é.
std::expected<std::string, CommandError> checked_name(std::string_view name) {
    return checked_trimmed(name, bible_limits::name_bytes, ScrivaError::EntityNameEmpty,
                           ScrivaError::EntityNameTooLong);
}

} // namespace

std::expected<Entity, CommandError> insert_entity(db::TenantScopedConn& conn, EntityInput const& input) {
    auto name = checked_name(input.name);
    if (!name)
        return failed(name.error());
    // The checks that need only the input run before the document check, which takes the
    // connection.
    if (auto ok = check_optional_fields(input.description, input.properties_json, input.color_id, input.color_hex);
        !ok)
        return failed(ok.error());
    if (auto ok = check_tenant_reference(conn, ReferencedTable::Document, input.document_id); !ok)
        return failed(ok.error());

    // Read once, so created_at and updated_at of a new entity are equal; the statement binds this
    // one value to both columns through :now.
    auto const now = now_ms();
    // The statement's values are taken from this object, which is also what the caller gets back,
    // so the row is not read again after the insert.
    Entity entity{.id = new_id(),
                  .document_id = input.document_id,
                  .type = input.type,
                  .name = std::move(*name),
                  .description = input.description,
                  .properties_json = input.properties_json,
                  .color_id = input.color_id,
                  .color_hex = input.color_hex,
                  .created_at = now,
                  .updated_at = now,
                  .deleted_at = std::nullopt};
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    auto inserted = conn.execute(insert_sql, {{":id", entity.id},
                                              {":doc_id", entity.document_id},
                                              {":type", entity_type_text(entity.type)},
                                              {":name", entity.name},
                                              {":description", entity.description},
                                              {":properties_json", entity.properties_json},
                                              {":color_id", entity.color_id},
                                              {":color_hex", entity.color_hex},
                                              {":now", entity.created_at},
                                              {":dev", *device}});
    if (!inserted)
        return failed(inserted.error());
    return entity;
}

// Keeps two outcomes apart: a missing row is a success holding an empty optional, while a failed
// query or a row that cannot be mapped is an error.
std::expected<std::optional<Entity>, CommandError> get_entity(db::TenantScopedConn& conn, std::string const& id) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    auto row = conn.query_optional(get_sql, {{":id", id}});
    if (!row)
        return failed(row.error());
    if (!*row)
        return std::optional<Entity>{};
    auto entity = map_entity_row(**row);
    if (!entity)
        return failed(entity.error());
    return std::optional<Entity>(std::move(*entity));
}

std::expected<std::vector<Entity>, CommandError> list_entities(db::TenantScopedConn& conn,
                                                               EntityFilter const& filter) {
    // Only fixed text is appended to the statement; filter values travel as parameters. Each
    // placeholder is added in the same branch as its parameter, so the two stay matched.
    std::string sql(list_sql);
    db::Params params;
    if (!filter.include_deleted)
        sql += " AND deleted_at IS NULL";
    if (filter.document_id) {
        // The parentheses are needed because AND binds tighter than OR. Without them the statement
        // would read as (tenant and document match) OR document_id IS NULL, and would return the
        // global entities of other tenants.
        sql += " AND (document_id = :doc_id OR document_id IS NULL)";
        params.push_back({":doc_id", *filter.document_id});
    }
    if (filter.type) {
        sql += " AND type = :type";
        params.push_back({":type", entity_type_text(*filter.type)});
    }
    // NOCASE folds ASCII letters only: "alice" sorts before "Bob", but "É" and "é" stay different.
    // Entities with equal names have no fixed order among themselves.
    sql += " ORDER BY name COLLATE NOCASE ASC";
    auto entities = db::query_mapped(conn, sql, params, map_entity_row);
    if (!entities)
        return failed(entities.error());
    return std::move(*entities);
}

std::expected<Entity, CommandError> update_entity(db::TenantScopedConn& conn, std::string const& id,
                                                  EntityPatch const& patch) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    // Checked up front and kept outside the merge callback, because a bad name has to fail before
    // the row is touched and the callback has no way to return an error.
    std::optional<std::string> name;
    if (patch.name) {
        auto checked = checked_name(*patch.name);
        if (!checked)
            return failed(checked.error());
        name = std::move(*checked);
    }
    // Covers the values in the patch, not those already stored. An empty patch has nothing to
    // check and is reported to patch_row by the flag below.
    if (!patch.is_empty()) {
        if (auto ok = check_optional_fields(set_value(patch.description), set_value(patch.properties_json),
                                            set_value(patch.color_id), set_value(patch.color_hex));
            !ok)
            return failed(ok.error());
        if (auto ok = check_tenant_reference(conn, ReferencedTable::Document, set_value(patch.document_id)); !ok)
            return failed(ok.error());
    }
    return patch_row<Entity>(
        conn, id, patch.is_empty(), get_entity,
        [&](Entity& entity) {
            // Moves the name out of the enclosing function's variable, so this callback may run
            // only once per update; a second run would assign a moved-from string.
            if (name)
                entity.name = std::move(*name);
            entity.description = merged(patch.description, entity.description);
            entity.properties_json = merged(patch.properties_json, entity.properties_json);
            entity.color_id = merged(patch.color_id, entity.color_id);
            entity.color_hex = merged(patch.color_hex, entity.color_hex);
            entity.document_id = merged(patch.document_id, entity.document_id);
        },
        [&](Entity const& entity, std::string const& device) {
            // Binds the merged entity, so fields the patch leaves alone are written back with
            // their loaded values. The merge callback does not set updated_at, so the new stamp
            // must be in the entity before this runs.
            return conn.execute(update_sql, {{":id", id},
                                             {":name", entity.name},
                                             {":description", entity.description},
                                             {":properties_json", entity.properties_json},
                                             {":color_id", entity.color_id},
                                             {":color_hex", entity.color_hex},
                                             {":document_id", entity.document_id},
                                             {":now", entity.updated_at},
                                             {":dev", device}});
        });
}

std::expected<void, CommandError> soft_delete_entity(db::TenantScopedConn& conn, std::string const& id) {
    return soft_delete_row(conn, trash_sql, id);
}

std::expected<Entity, CommandError> restore_entity(db::TenantScopedConn& conn, std::string const& id) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    auto changed = conn.execute(restore_sql, {{":id", id}, {":dev", *device}});
    if (!changed)
        return failed(changed.error());
    // An unknown id, an id of another tenant and an entity that is not in the trash all end here
    // and cannot be told apart by the caller.
    if (*changed == 0)
        return failed(scriva_error(ScrivaError::NotFound, id));
    auto entity = get_entity(conn, id);
    if (!entity)
        return failed(entity.error());
    // The update and this read are separate statements, so the row can be gone in between even
    // though the update changed it.
    if (!*entity)
        return failed(scriva_error(ScrivaError::RestoredEntityVanished));
    return std::move(**entity);
}

} // namespace varelix::scriva::bible
