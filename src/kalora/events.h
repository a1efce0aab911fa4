// Single-event operations on the session's tenant: read, insert, rewrite, exclude one
// occurrence, move to the trash. Every check runs before the first write, so a refused
// call changes nothing.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::kalora {

enum class EditScope { ThisOnly, ThisAndFuture, All };

// The live event with this id of the connection's tenant; nothing for a trashed event or
// another tenant's. DatabaseError on a failed read.
[[nodiscard]] std::expected<std::optional<Event>, CommandError> get_event(db::TenantScopedConn& conn, Uuid const& id);
// parse_event_id (NotFound with the text), then get_event.
[[nodiscard]] std::expected<std::optional<Event>, CommandError> get_event_by_id_text(db::TenantScopedConn& conn,
                                                                                     std::string_view id);

// Validates, then inserts a live row under `id` stamped now. DatabaseError when the id is
// already taken.
[[nodiscard]] std::expected<void, CommandError> insert_event_row(db::TenantScopedConn& conn, Uuid const& id,
                                                                 EventInput const& input);
// insert_event_row, then the row read back; Internal "created event vanished" when that fails.
[[nodiscard]] std::expected<Event, CommandError> insert_event_with_id(db::TenantScopedConn& conn, Uuid const& id,
                                                                      EventInput const& input);
// A new event under a UUID v7 (the command layer memoises repeats of a request id).
[[nodiscard]] std::expected<Event, CommandError> create_event(db::TenantScopedConn& conn, EventInput const& input);
// Full replacement of a live event's content (absent members become null); the scope does
// not change what is written. InvalidInput before NotFound.
[[nodiscard]] std::expected<Event, CommandError> update_event(db::TenantScopedConn& conn, std::string_view id,
                                                              EventInput const& patch);
// Adds `occurrence_start` to a series' exclusions, read and written in one immediate
// transaction so that concurrent exclusions of the same series all stay.
[[nodiscard]] std::expected<Event, CommandError> exclude_occurrence(db::TenantScopedConn& conn, std::string_view id,
                                                                    int64_t occurrence_start);
// Moves the whole event to the trash; any scope but All is refused before the id is read.
[[nodiscard]] std::expected<void, CommandError> delete_event(db::TenantScopedConn& conn, std::string_view id,
                                                             EditScope scope);
// Whether a row with this id exists for the tenant, trashed rows included.
[[nodiscard]] std::expected<bool, CommandError> event_exists(db::TenantScopedConn& conn, Uuid const& id);

} // namespace varelix::kalora
