// Note aliases: list, add (insert or revive), remove (tombstone).
#include "notella/aliases.h"

#include "core/ids.h"
#include "core/time.h"
#include "notella/note_rules.h"
#include "notella/notella_error.h"
#include "notella/notes.h"
#include "notella/rows.h"

namespace varelix::notella {

namespace {

constexpr std::string_view aliases_for_note_sql =
    "SELECT id, note_id, alias, created_at FROM notella_note_aliases "
    "WHERE tenant_id = :thex AND note_id = :note_id AND deleted_at IS NULL ORDER BY alias ASC";
// A tombstone of the name is revived for this note, whichever note it named before.
constexpr std::string_view revive_sql =
    "UPDATE notella_note_aliases SET deleted_at = NULL, note_id = :note_id, device_id = :dev "
    "WHERE tenant_id = :thex AND lower(alias) = lower(:alias) AND deleted_at IS NOT NULL";
constexpr std::string_view insert_sql =
    "INSERT OR IGNORE INTO notella_note_aliases (id, tenant_id, note_id, alias, created_at, device_id) "
    "VALUES (:id, :thex, :note_id, :alias, :now, :dev)";
constexpr std::string_view find_live_sql =
    "SELECT id, note_id, alias, created_at FROM notella_note_aliases "
    "WHERE tenant_id = :thex AND lower(alias) = lower(:alias) AND deleted_at IS NULL";
constexpr std::string_view remove_sql =
    "UPDATE notella_note_aliases SET deleted_at = :now, device_id = :dev "
    "WHERE tenant_id = :thex AND note_id = :note_id AND lower(alias) = lower(:alias) AND deleted_at IS NULL";

std::expected<NoteAlias, AppError> map_alias(db::Row const& row) {
    NoteAlias alias;
    auto read = db::read_columns(row, alias.id, alias.note_id, alias.alias, alias.created_at);
    if (!read)
        return std::unexpected(read.error());
    return alias;
}

} // namespace

std::expected<std::vector<NoteAlias>, CommandError> list_aliases_for_note(db::TenantScopedConn& conn,
                                                                          std::string_view note_id) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    return collect_rows<NoteAlias>(conn, aliases_for_note_sql, {{":note_id", note_id}}, map_alias);
}

std::expected<NoteAlias, CommandError> add_alias(db::TenantScopedConn& conn, std::string_view note_id,
                                                 std::string_view alias) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    auto checked = checked_alias(alias);
    if (!checked)
        return std::unexpected(checked.error());
    auto note = existing_note(conn, note_id);
    if (!note)
        return std::unexpected(note.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // The unique index over all rows of the name means a live row leaves no tombstone to
    // revive and makes the insert do nothing: a name that is taken is never written, and
    // the answer is the row that holds it, whichever note that is. The caller tells a
    // name held by another note from its own by the row's note id.
    return revive_or_insert<NoteAlias>(
        conn, {revive_sql, {{":note_id", note_id}, {":alias", *checked}, {":dev", *device}}},
        {insert_sql,
         {{":id", new_id()}, {":note_id", note_id}, {":alias", *checked}, {":now", now_ms()}, {":dev", *device}}},
        {find_live_sql, {{":alias", *checked}}}, map_alias, notella_error(NotellaError::AliasInsertVanished));
}

std::expected<void, CommandError> remove_alias(db::TenantScopedConn& conn, std::string_view note_id,
                                               std::string_view alias) {
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto removed =
        conn.execute(remove_sql, {{":note_id", note_id}, {":alias", alias}, {":now", now_ms()}, {":dev", *device}});
    if (!removed)
        return std::unexpected(removed.error());
    return {};
}

} // namespace varelix::notella
