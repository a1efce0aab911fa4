// The calendar event as stored and answered, the content the front end sends to create or
// rewrite one, the column list every event query selects, and the reading of event ids.
#pragma once

#include "core/app_error.h"
#include "core/ids.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::kalora {

struct Event {
    std::string id; // 32 lower-case hex digits
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> location;
    int64_t starts_at = 0;
    int64_t ends_at = 0;
    bool all_day = false;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    std::optional<std::string> recurrence_rule;
    std::optional<std::string> recurrence_exceptions;
    std::optional<int64_t> reminder_minutes;
    std::optional<std::string> metadata;
    std::optional<std::string> linkado_action_id;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool operator==(Event const&) const = default;
};

struct EventInput {
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> location;
    int64_t starts_at = 0;
    int64_t ends_at = 0;
    bool all_day = false;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    std::optional<std::string> recurrence_rule;
    std::optional<std::string> recurrence_exceptions;
    std::optional<int64_t> reminder_minutes;
    std::optional<std::string> metadata;
};

// The sixteen columns every event SELECT lists, in this order (color_hex last).
inline constexpr std::string_view event_columns =
    "id, title, description, location, starts_at, ends_at, all_day, color_id, recurrence_rule, "
    "recurrence_exceptions, reminder_minutes, metadata, linkado_action_id, created_at, updated_at, color_hex";
// The same, each prefixed with the alias `e.` for queries that join another table.
inline constexpr std::string_view event_columns_e =
    "e.id, e.title, e.description, e.location, e.starts_at, e.ends_at, e.all_day, e.color_id, e.recurrence_rule, "
    "e.recurrence_exceptions, e.reminder_minutes, e.metadata, e.linkado_action_id, e.created_at, e.updated_at, "
    "e.color_hex";

// Columns 0 to 15 of `row` in the order of event_columns; a storage class that does not
// match is Db with the database layer's text.
[[nodiscard]] std::expected<Event, AppError> event_from_row(db::Row const& row);

// The 16 bytes of an event id: any standard UUID text (plain, hyphenated, braced, URN; either
// case), or 32 characters that decode as hex. NotFound with the text as received otherwise.
[[nodiscard]] std::expected<Uuid, CommandError> parse_event_id(std::string_view text);

} // namespace varelix::kalora
