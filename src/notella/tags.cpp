// Note tags: list, add (insert or revive), remove (tombstone).
#include "notella/tags.h"

#include "core/ids.h"
#include "core/time.h"
#include "notella/note_rules.h"
#include "notella/notella_error.h"
#include "notella/notes.h"
#include "notella/rows.h"

namespace varelix::notella {

namespace {

// Keeps a note's tags as rows that are tombstoned instead of deleted, and lists the live ones.
// Adding runs its checks, then hands three statements to revive_or_insert, so a removed row is
// reused before a new one is written and the answer is the live row read back. Tags are matched
// with lower() on both sides, while listings return the stored spelling. The parameter lists never
// carry :thex; it is left to the tenant-scoped connection.
constexpr std::string_view all_tags_sql =
    "SELECT DISTINCT tag FROM notella_note_tags WHERE tenant_id = :thex AND deleted_at IS NULL ORDER BY tag ASC";
constexpr std::string_view tags_for_note_sql =
    "SELECT id, note_id, tag, created_at FROM notella_note_tags "
    "WHERE tenant_id = :thex AND note_id = :note_id AND deleted_at IS NULL ORDER BY tag ASC";
// Only the tombstone and the device change, so the row returns with its old id, created_at and
// spelling: "Work" removed and then added as "work" is "Work" again.
constexpr std::string_view revive_sql =
    "UPDATE notella_note_tags SET deleted_at = NULL, device_id = :dev "
    "WHERE tenant_id = :thex AND note_id = :note_id AND lower(tag) = lower(:tag) AND deleted_at IS NOT NULL";
constexpr std::string_view insert_sql =
    "INSERT OR IGNORE INTO notella_note_tags (id, tenant_id, note_id, tag, created_at, device_id) "
    "VALUES (:id, :thex, :note_id, :tag, :now, :dev)";
constexpr std::string_view find_live_sql =
    "SELECT id, note_id, tag, created_at FROM notella_note_tags "
    "WHERE tenant_id = :thex AND note_id = :note_id AND lower(tag) = lower(:tag) AND deleted_at IS NULL";
// The deleted_at condition keeps the time of the first deletion when the same tag is removed
// twice.
constexpr std::string_view remove_sql =
    "UPDATE notella_note_tags SET deleted_at = :now, device_id = :dev "
    "WHERE tenant_id = :thex AND note_id = :note_id AND lower(tag) = lower(:tag) AND deleted_at IS NULL";

// Columns are read by position, so both SELECTs that use this mapper must keep the order id,
// note_id, tag, created_at.
std::expected<NoteTag, AppError> map_tag(db::Row const& row) {
    NoteTag tag;
    auto read = db::read_columns(row, tag.id, tag.note_id, tag.tag, tag.created_at);
    if (!read)
        return std::unexpected(read.error());
    return tag;
}

} // namespace

std::expected<std::vector<std::string>, CommandError> list_all_tags(db::TenantScopedConn& conn) {
    return collect_rows<std::string>(conn, all_tags_sql, {},
                                     [](db::Row const& row) { return row.get<std::string>(0); });
}

std::expected<std::vector<NoteTag>, CommandError> list_tags_for_note(db::TenantScopedConn& conn,
                                                                     std::string_view note_id) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    return collect_rows<NoteTag>(conn, tags_for_note_sql, {{":note_id", note_id}}, map_tag);
}

std::expected<NoteTag, CommandError> add_tag(db::TenantScopedConn& conn, std::string_view note_id,
                                             std::string_view tag) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    auto checked = checked_tag(tag);
    if (!checked)
        return std::unexpected(checked.error());
    // Refuses an unknown note with NotFound before anything is written. A note in the trash
    // passes, so it can still be tagged.
    auto note = existing_note(conn, note_id);
    if (!note)
        return std::unexpected(note.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    return revive_or_insert<NoteTag>(
        conn, {revive_sql, {{":note_id", note_id}, {":tag", *checked}, {":dev", *device}}},
        {insert_sql,
         {{":id", new_id()}, {":note_id", note_id}, {":tag", *checked}, {":now", now_ms()}, {":dev", *device}}},
        {find_live_sql, {{":note_id", note_id}, {":tag", *checked}}}, map_tag,
        notella_error(NotellaError::TagInsertVanished));
}

std::expected<void, CommandError> remove_tag(db::TenantScopedConn& conn, std::string_view note_id,
                                             std::string_view tag) {
    // The tag does not go through checked_tag here: text that matches no live row changes nothing
    // and still succeeds.
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto removed =
        conn.execute(remove_sql, {{":note_id", note_id}, {":tag", tag}, {":now", now_ms()}, {":dev", *device}});
    if (!removed)
        return std::unexpected(removed.error());
    return {};
}

} // namespace varelix::notella
