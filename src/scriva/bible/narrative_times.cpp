// Narrative time operations. The document of a time is fixed at creation and must be one of
// the tenant's.
#include "scriva/bible/narrative_times.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/sql_text.h"
#include "scriva/bible/limits.h"
#include "scriva/bible/patching.h"
#include "scriva/bible/references.h"
#include "scriva/bible/soft_delete.h"
#include "scriva/bible/text_rules.h"

namespace varelix::scriva::bible {

namespace {

// Creates, lists, reads, edits and trashes the points of a document's timeline. Insert and update
// pass text through the same two checks, and do so before they touch the database. An update then
// hands its read, merge and write steps to patch_row, which runs them under one write lock.
// Trashing only stamps deleted_at; lists hide such rows unless asked, while a read or an edit by
// id still reaches them.
constexpr std::string_view insert_sql =
    "INSERT INTO scriva_narrative_time (id, tenant_id, document_id, label, story_order, narrative_order, "
    "description, created_at, updated_at, deleted_at, device_id) "
    "VALUES (:id, :thex, :doc, :label, :so, :no, :desc, :now, :now, NULL, :dev)";

// Ends inside the WHERE clause on purpose of use: load_narrative_times appends an optional AND and
// then the ORDER BY, so nothing may follow the last condition here.
constexpr auto list_sql = db::sql_concat("SELECT ", narrative_time_columns,
                                         " FROM scriva_narrative_time WHERE tenant_id = :thex AND document_id = :doc");

// deleted_at is not tested, so a trashed time is returned too, with its deleted_at filled in.
constexpr auto get_sql = db::sql_concat("SELECT ", narrative_time_columns,
                                        " FROM scriva_narrative_time WHERE id = :id AND tenant_id = :thex");

// document_id, created_at and deleted_at are not among the columns set, so an edit can neither
// move a time to another document nor bring it back from the trash.
constexpr std::string_view update_sql =
    "UPDATE scriva_narrative_time SET label = :label, story_order = :so, narrative_order = :no, "
    "description = :desc, updated_at = :now, device_id = :dev WHERE id = :id AND tenant_id = :thex";

// The last condition makes a second trashing match no row, which preserves the first deletion
// time. updated_at is left as it was.
constexpr std::string_view trash_sql = "UPDATE scriva_narrative_time SET deleted_at = :now, device_id = :dev "
                                       "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// Callers must store the returned text and not their input, since the result is the trimmed label.
std::expected<std::string, CommandError> checked_label(std::string_view label) {
    return checked_trimmed(label, bible_limits::label_bytes, ScrivaError::LabelEmpty, ScrivaError::LabelTooLong);
}

// Only checks: unlike a label, a description is stored exactly as given.
std::expected<void, CommandError> check_description(std::string_view description) {
    return check_bytes(description, bible_limits::description_bytes, ScrivaError::DescriptionTooLong);
}

} // namespace

std::expected<NarrativeTime, CommandError> insert_narrative_time(db::TenantScopedConn& conn,
                                                                 NarrativeTimeInput const& input) {
    auto label = checked_label(input.label);
    if (!label)
        return failed(label.error());
    if (input.document_id.empty())
        return failed(scriva_error(ScrivaError::NewDocumentIdEmpty));
    if (input.description)
        if (auto ok = check_description(*input.description); !ok)
            return failed(ok.error());
    // The id is a plain string, so the optional parameter is always filled and the lookup always
    // runs. It also accepts a trashed document of the tenant.
    if (auto ok = check_tenant_reference(conn, ReferencedTable::Document, input.document_id); !ok)
        return failed(ok.error());

    // The statement binds :now to both created_at and updated_at, so one clock reading keeps the
    // returned record equal to the stored row.
    auto const now = now_ms();
    NarrativeTime time{.id = new_id(),
                       .document_id = input.document_id,
                       .label = std::move(*label),
                       .story_order = input.story_order,
                       .narrative_order = input.narrative_order,
                       .description = input.description,
                       .created_at = now,
                       .updated_at = now,
                       .deleted_at = std::nullopt};
    // The device id goes into the row only; NarrativeTime has no member for it.
    auto device = conn.device_id();
    if (!device)
        return failed(device.error());
    auto inserted = conn.execute(insert_sql, {{":id", time.id},
                                              {":doc", time.document_id},
                                              {":label", time.label},
                                              {":so", time.story_order},
                                              {":no", time.narrative_order},
                                              {":desc", time.description},
                                              {":now", time.created_at},
                                              {":dev", *device}});
    if (!inserted)
        return failed(inserted.error());
    return time;
}

std::expected<std::vector<NarrativeTime>, CommandError>
load_narrative_times(db::TenantScopedConn& conn, std::string const& document_id, bool include_deleted) {
    if (document_id.empty())
        return failed(scriva_error(ScrivaError::EmptyDocumentId));
    // A copy is needed because the text grows below. The filter has to be added before the ORDER
    // BY to stay part of the WHERE clause.
    std::string sql(list_sql);
    if (!include_deleted)
        sql += " AND deleted_at IS NULL";
    sql += " ORDER BY story_order ASC, created_at ASC";
    auto times = db::query_mapped(conn, sql, {{":doc", document_id}}, map_narrative_time_row);
    if (!times)
        return failed(times.error());
    return std::move(*times);
}

std::expected<std::optional<NarrativeTime>, CommandError> get_narrative_time(db::TenantScopedConn& conn,
                                                                             std::string const& id) {
    // There are three outcomes: a failed query is an error, an unknown id is a success holding an
    // empty optional, and a found row is mapped. patch_row relies on the middle one to answer
    // NotFound.
    auto row = conn.query_optional(get_sql, {{":id", id}});
    if (!row)
        return failed(row.error());
    if (!*row)
        return std::optional<NarrativeTime>{};
    auto time = map_narrative_time_row(**row);
    if (!time)
        return failed(time.error());
    return std::optional<NarrativeTime>(std::move(*time));
}

std::expected<NarrativeTime, CommandError> update_narrative_time(db::TenantScopedConn& conn, std::string const& id,
                                                                 NarrativeTimePatch const& patch) {
    if (id.empty())
        return failed(scriva_error(ScrivaError::EmptyId));
    // The label is checked and trimmed ahead of patch_row, so a bad one fails without taking the
    // write lock, even when the id does not exist.
    std::optional<std::string> label;
    if (patch.label) {
        auto checked = checked_label(*patch.label);
        if (!checked)
            return failed(checked.error());
        label = std::move(*checked);
    }
    // Leave and Clear carry no new text, so only a Set has something to check.
    if (patch.description.sets())
        if (auto ok = check_description(patch.description.value); !ok)
            return failed(ok.error());
    return patch_row<NarrativeTime>(
        conn, id, patch.is_empty(), get_narrative_time,
        [&](NarrativeTime& time) {
            // Moving out of the captured label is fine because patch_row calls the merge at most
            // once.
            if (label)
                time.label = std::move(*label);
            if (patch.story_order)
                time.story_order = *patch.story_order;
            // With 4 stored, Leave keeps 4, Clear gives null and a Set of 7 gives 7.
            time.narrative_order = merged(patch.narrative_order, time.narrative_order);
            time.description = merged(patch.description, time.description);
        },
        [&](NarrativeTime const& time, std::string const& device) {
            // The whole merged row is written, not just the changed members. patch_row has stamped
            // updated_at by now, and it turns a count of zero changed rows into NotFound.
            return conn.execute(update_sql, {{":id", id},
                                             {":label", time.label},
                                             {":so", time.story_order},
                                             {":no", time.narrative_order},
                                             {":desc", time.description},
                                             {":now", time.updated_at},
                                             {":dev", device}});
        });
}

std::expected<void, CommandError> soft_delete_narrative_time(db::TenantScopedConn& conn, std::string const& id) {
    return soft_delete_row(conn, trash_sql, id);
}

} // namespace varelix::scriva::bible
