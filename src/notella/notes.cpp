// Note records: insert, read, list, update, trash, restore and pin.
#include "notella/notes.h"

#include "core/ids.h"
#include "core/time.h"
#include "notella/note_rules.h"
#include "notella/notella_error.h"
#include "notella/rows.h"
#include "notella/wikilinks.h"

#include <fmt/format.h>

namespace varelix::notella {

namespace {

// A new note starts live and without a colour. `pinned` is not listed, so it takes the column's
// default, and both timestamps share the single :now.
constexpr std::string_view insert_note_sql =
    "INSERT INTO notella_notes (id, tenant_id, title, content_md, content_text, color_id, color_hex, created_at, "
    "updated_at, deleted_at, device_id) "
    "VALUES (:id, :thex, :title, :content_md, :content_text, NULL, NULL, :now, :now, NULL, :dev)";

// Each editable column is written, so the caller must supply the stored value for whatever the
// patch leaves out. There is no condition on deleted_at: a note in the trash can be edited.
constexpr std::string_view update_note_sql =
    "UPDATE notella_notes SET title = :title, content_md = :content_md, content_text = :content_text, "
    "color_id = :color_id, color_hex = :color_hex, updated_at = :now, device_id = :dev "
    "WHERE id = :id AND tenant_id = :thex";

// The deleted_at condition keeps a second call from moving the original deletion time; it changes
// no row instead.
constexpr std::string_view trash_sql =
    "UPDATE notella_notes SET deleted_at = :now, updated_at = :now, device_id = :dev "
    "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// updated_at stays as trashing left it, so a restored note sorts in the live list by the time it
// was trashed.
constexpr std::string_view restore_sql = "UPDATE notella_notes SET deleted_at = NULL, device_id = :dev "
                                         "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NOT NULL";

// updated_at is left alone: pinning is not an edit, and an unpinned note returns to its earlier
// place in the list.
constexpr std::string_view pin_sql = "UPDATE notella_notes SET pinned = :pinned, device_id = :dev "
                                     "WHERE id = :id AND tenant_id = :thex AND deleted_at IS NULL";

// Notes in the trash are found as well. update_note relies on this to edit them, and
// list_backlinks to answer for them.
std::string load_note_sql() {
    return fmt::format("SELECT {} FROM notella_notes WHERE id = :id AND tenant_id = :thex", note_columns);
}

std::string list_sql(NoteScope scope) {
    // Live notes come pinned first, then by latest change. The trash goes by latest deletion and
    // disregards the pin.
    return scope == NoteScope::Live
               ? fmt::format("SELECT {} FROM notella_notes WHERE tenant_id = :thex AND deleted_at IS NULL "
                             "ORDER BY pinned DESC, updated_at DESC",
                             note_columns)
               : fmt::format("SELECT {} FROM notella_notes WHERE tenant_id = :thex AND deleted_at IS NOT NULL "
                             "ORDER BY deleted_at DESC",
                             note_columns);
}

// Runs one statement that must change the note's row; NotFound (the id) when it changed none.
std::expected<void, CommandError> change_one_note(db::TenantScopedConn& conn, std::string_view sql, db::Params params,
                                                  std::string_view id) {
    auto changed = conn.execute(sql, params);
    if (!changed)
        return std::unexpected(changed.error());
    // Zero rows can mean an unknown id, or a note in the wrong state for the statement, such as
    // restoring a live one. The caller gets NotFound for either.
    if (*changed == 0)
        return std::unexpected(notella_error(NotellaError::NotFound, id));
    return {};
}

// The note read again after a write that just found it; `vanished` names the write.
std::expected<Note, CommandError> reload(db::TenantScopedConn& conn, std::string_view id, NotellaError vanished) {
    auto note = load_note(conn, id);
    if (!note)
        return std::unexpected(note.error());
    // load_note reports absence as an empty optional. Right after a successful write that is
    // unexpected, so it becomes the internal error of the calling operation.
    if (!*note)
        return std::unexpected(notella_error(vanished));
    return std::move(**note);
}

// The patched values, checked in order before anything is written.
std::expected<Note, CommandError> patched(Note const& stored, NotePatch const& patch) {
    // Starting from a full copy is what preserves the fields the patch omits, along with the pin
    // and the timestamps.
    Note next = stored;
    // The title is checked even when the patch has none, so a stored title with outer blanks would
    // be saved trimmed.
    auto title = checked_title(patch.title.value_or(stored.title));
    if (!title)
        return std::unexpected(title.error());
    next.title = std::move(*title);
    if (patch.content_md) {
        if (auto ok = check_content_md(*patch.content_md); !ok)
            return std::unexpected(ok.error());
        next.content_md = *patch.content_md;
    }
    if (patch.content_text) {
        if (auto ok = check_content_text(*patch.content_text); !ok)
            return std::unexpected(ok.error());
        next.content_text = patch.content_text;
    }
    if (patch.color_id)
        next.color_id = patch.color_id;
    if (patch.color_hex)
        next.color_hex = patch.color_hex;
    // The merged colour is checked, not just a patched one. A stored colour that breaks the rule
    // therefore refuses a patch that changes nothing but the title.
    if (next.color_hex)
        if (auto ok = check_color_hex(*next.color_hex); !ok)
            return std::unexpected(ok.error());
    return next;
}

} // namespace

std::expected<Note, CommandError> insert_note(db::TenantScopedConn& conn, NoteInput const& input) {
    // Input is checked before the device id is read or a transaction opened, so a refusal leaves
    // the database untouched.
    auto checked = checked_input(input);
    if (!checked)
        return std::unexpected(checked.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    Note note;
    note.id = new_id();
    // One clock reading serves both fields, so a note that was not changed since creation has
    // equal timestamps.
    note.created_at = note.updated_at = now_ms();
    note.title = std::move(checked->title);
    note.content_md = std::move(checked->content_md);
    note.content_text = std::move(checked->content_text);

    // The note and its links belong together: commit is reached only when both the insert and the
    // link sync succeeded. The immediate kind takes the write lock at the start, not at the first
    // write.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto inserted = conn.execute(insert_note_sql, {{":id", note.id},
                                                   {":title", note.title},
                                                   {":content_md", note.content_md},
                                                   {":content_text", note.content_text},
                                                   {":now", note.created_at},
                                                   {":dev", *device}});
    if (!inserted)
        return std::unexpected(inserted.error());
    // After the insert, so a link to the note's own title resolves to it.
    if (auto synced = sync_wikilinks(conn, note.id, note.content_md); !synced)
        return std::unexpected(synced.error());
    // Dangling links written with this title stay dangling: backlinks already find them by
    // title, and only a retitle or their source's next save resolves them.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    // Answered from memory, without reading the row back; the members not set above keep their
    // defaults, which means no colour, not deleted and not pinned.
    return note;
}

std::expected<std::optional<Note>, CommandError> load_note(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    // Three outcomes are possible: a note, an empty optional when the tenant has no such id, or an
    // error.
    return first_row<Note>(conn, load_note_sql(), {{":id", id}}, map_note_row);
}

std::expected<Note, CommandError> existing_note(db::TenantScopedConn& conn, std::string_view id) {
    auto note = load_note(conn, id);
    if (!note)
        return std::unexpected(note.error());
    // Turns load_note's empty optional into NotFound, for callers that cannot go on without the
    // note.
    if (!*note)
        return std::unexpected(notella_error(NotellaError::NotFound, id));
    return std::move(**note);
}

std::expected<std::vector<Note>, CommandError> list_notes(db::TenantScopedConn& conn, NoteScope scope) {
    return collect_rows<Note>(conn, list_sql(scope), {}, map_note_row);
}

std::expected<Note, CommandError> update_note(db::TenantScopedConn& conn, std::string_view id, NotePatch const& patch) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    auto stored = existing_note(conn, id);
    if (!stored)
        return std::unexpected(stored.error());
    // The stored note is kept beside the merged one, because the retitle step below needs the old
    // title.
    auto next = patched(*stored, patch);
    if (!next)
        return std::unexpected(next.error());
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());

    // The row, its links and the reread share one transaction, so a failure in any of these steps
    // returns before the commit.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    // updated_at moves on each accepted call, even when the patch equals what is stored.
    auto updated = change_one_note(conn, update_note_sql,
                                   {{":title", next->title},
                                    {":content_md", next->content_md},
                                    {":content_text", next->content_text},
                                    {":color_id", next->color_id},
                                    {":color_hex", next->color_hex},
                                    {":now", now_ms()},
                                    {":dev", *device},
                                    {":id", id}},
                                   id);
    if (!updated)
        return std::unexpected(updated.error());
    // After the update, so a self-link written with the new title resolves to the note.
    if (patch.content_md)
        if (auto synced = sync_wikilinks(conn, id, next->content_md); !synced)
            return std::unexpected(synced.error());
    // Titles are compared after trimming: " Plan " over "Plan" is no retitle, while "plan" to
    // "Plan" is one. Links are detached under the old title before any are attached under the new
    // one.
    if (patch.title && next->title != stored->title) {
        // The row already holds the new title here, so the old one has to come from the copy read
        // earlier.
        if (auto detached = detach_links(conn, id, stored->title); !detached)
            return std::unexpected(detached.error());
        // A note in the trash answers to no link: wikilinks never resolve to one, so
        // retitling it must not take other notes' dangling links either.
        if (!stored->deleted_at)
            if (auto attached = attach_links(conn, id, next->title); !attached)
                return std::unexpected(attached.error());
    }
    // Read before the commit, so the reply shows the row as this transaction wrote it, including
    // the new updated_at.
    auto note = reload(conn, id, NotellaError::UpdatedNoteVanished);
    if (!note)
        return note;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return note;
}

std::expected<void, CommandError> trash_note(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // Links are not touched. The link queries skip deleted notes by themselves, so the resolved
    // links of the note reappear once it is restored.
    return change_one_note(conn, trash_sql, {{":now", now_ms()}, {":dev", *device}, {":id", id}}, id);
}

std::expected<Note, CommandError> restore_note(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // The links need no rebuilding, since trash_note left them in place.
    if (auto restored = change_one_note(conn, restore_sql, {{":dev", *device}, {":id", id}}, id); !restored)
        return std::unexpected(restored.error());
    return reload(conn, id, NotellaError::RestoredNoteVanished);
}

std::expected<Note, CommandError> set_pinned(db::TenantScopedConn& conn, std::string_view id, bool pinned) {
    if (id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyId));
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // The flag is stored as 1 or 0, which map_note_row reads back as non-zero or zero. A note in
    // the trash cannot be pinned or unpinned and answers NotFound.
    if (auto changed =
            change_one_note(conn, pin_sql, {{":pinned", pinned ? 1 : 0}, {":dev", *device}, {":id", id}}, id);
        !changed)
        return std::unexpected(changed.error());
    // Read back because the statement returns just a row count, while the caller is owed the whole
    // note.
    return reload(conn, id, NotellaError::PinnedNoteVanished);
}

} // namespace varelix::notella
