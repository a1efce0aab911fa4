// Creating, reading, listing, editing, trashing, restoring and pinning notes on the
// command's tenant-scoped connection. Every input check runs before the first statement,
// and a write of several statements (a note and its links) runs in one transaction, so a
// refused or failed call leaves nothing half-written.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "notella/note.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

enum class NoteScope { Live, Trash };

// Checks the input, inserts the live note and its links, and attaches the tenant's dangling
// links written with its title, all in one transaction; answers the note as written.
[[nodiscard]] std::expected<Note, CommandError> insert_note(db::TenantScopedConn& conn, NoteInput const& input);

// The tenant's note with that id, live or in the trash; nothing for an id the tenant does
// not have. Only an empty id is refused ("empty id").
[[nodiscard]] std::expected<std::optional<Note>, CommandError> load_note(db::TenantScopedConn& conn,
                                                                         std::string_view id);

// The same for a note that must exist: NotFound (the id) when the tenant has none.
[[nodiscard]] std::expected<Note, CommandError> existing_note(db::TenantScopedConn& conn, std::string_view id);

// Live notes pinned first, then newest edit first; the trash newest deletion first.
[[nodiscard]] std::expected<std::vector<Note>, CommandError> list_notes(db::TenantScopedConn& conn, NoteScope scope);

// Writes the patched note (live or in the trash, which it stays in), rebuilds its links when
// the patch carries Markdown, and on a change of title detaches the links written with the
// old title and, for a live note, attaches the dangling ones written with the new title.
// All of it in one transaction. NotFound (the id) when the tenant has no such note.
[[nodiscard]] std::expected<Note, CommandError> update_note(db::TenantScopedConn& conn, std::string_view id,
                                                            NotePatch const& patch);

// Live to trash; NotFound (the id) unless the tenant has that note live.
[[nodiscard]] std::expected<void, CommandError> trash_note(db::TenantScopedConn& conn, std::string_view id);
// Trash to live, updated_at kept; NotFound (the id) unless the note is in the trash.
[[nodiscard]] std::expected<Note, CommandError> restore_note(db::TenantScopedConn& conn, std::string_view id);
// Only a live note; updated_at kept. NotFound (the id) otherwise.
[[nodiscard]] std::expected<Note, CommandError> set_pinned(db::TenantScopedConn& conn, std::string_view id,
                                                           bool pinned);

} // namespace varelix::notella
