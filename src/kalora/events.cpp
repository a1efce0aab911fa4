// Event reads and writes. Statements name the tenant as :tenant, bound by the connection.
#include "kalora/events.h"

#include "core/time.h"
#include "kalora/event_rules.h"
#include "kalora/utc_time.h"

#include <fmt/format.h>

#include <algorithm>

namespace varelix::kalora {

namespace {

// Built from event_columns so that the selected columns keep the order event_from_row reads them
// in. A deleted row is treated as absent.
const std::string get_event_sql = fmt::format(
    "SELECT {} FROM kalora_events WHERE id = :id AND tenant_id = :tenant AND deleted_at IS NULL", event_columns);

// Both created_at and updated_at take :now, so they are equal on a new row. linkado_action_id is
// not listed and gets the column's default.
constexpr std::string_view insert_event_sql =
    "INSERT INTO kalora_events (id, tenant_id, title, description, location, starts_at, ends_at, all_day, color_id, "
    "color_hex, recurrence_rule, recurrence_exceptions, reminder_minutes, metadata, created_at, updated_at, "
    "device_id) VALUES (:id, :tenant, :title, :description, :location, :starts_at, :ends_at, :all_day, :color_id, "
    ":color_hex, :recurrence_rule, :recurrence_exceptions, :reminder_minutes, :metadata, :now, :now, :device_id)";

// Replaces the whole content: an optional field left empty in the input overwrites the stored
// value instead of keeping it. created_at and linkado_action_id are not touched.
constexpr std::string_view update_event_sql =
    "UPDATE kalora_events SET title = :title, description = :description, location = :location, "
    "starts_at = :starts_at, ends_at = :ends_at, all_day = :all_day, color_id = :color_id, color_hex = :color_hex, "
    "recurrence_rule = :recurrence_rule, recurrence_exceptions = :recurrence_exceptions, "
    "reminder_minutes = :reminder_minutes, metadata = :metadata, updated_at = :now, device_id = :device_id "
    "WHERE id = :id AND tenant_id = :tenant AND deleted_at IS NULL";

constexpr std::string_view exclude_sql =
    "UPDATE kalora_events SET recurrence_exceptions = :exceptions, updated_at = :now, device_id = :device_id "
    "WHERE id = :id AND tenant_id = :tenant AND deleted_at IS NULL";

// A soft delete: the row stays and only gets deleted_at. The last condition makes a second delete
// match no row, so the first deletion time is kept.
constexpr std::string_view delete_sql =
    "UPDATE kalora_events SET deleted_at = :now, updated_at = :now, device_id = :device_id "
    "WHERE id = :id AND tenant_id = :tenant AND deleted_at IS NULL";

// Has no deleted_at condition, unlike the other statements here, so a deleted event still counts
// as existing.
constexpr std::string_view exists_sql = "SELECT count(*) FROM kalora_events WHERE id = :id AND tenant_id = :tenant";

// The content of `input` and the stamp, for the row `id`.
db::Params row_params(EventInput const& input, Uuid const& id, std::pair<int64_t, std::string> const& stamp) {
    // Serves both the insert and the update, which use the same parameter names; a column added to
    // one statement needs its entry here and a place in the other. The title is trimmed by the
    // same function that validate_event_input judges it with.
    return {{":id", id},
            {":now", stamp.first},
            {":device_id", stamp.second},
            {":title", stored_title(input.title)},
            {":description", input.description},
            {":location", input.location},
            {":starts_at", input.starts_at},
            {":ends_at", input.ends_at},
            {":all_day", input.all_day ? 1 : 0},
            {":color_id", input.color_id},
            {":color_hex", input.color_hex},
            {":recurrence_rule", input.recurrence_rule},
            {":recurrence_exceptions", input.recurrence_exceptions},
            {":reminder_minutes", input.reminder_minutes},
            {":metadata", input.metadata}};
}

// The clock and the device id every write stamps.
std::expected<std::pair<int64_t, std::string>, CommandError> write_stamp(db::TenantScopedConn& conn) {
    // Callers take the stamp before their statement, so a device id that cannot be read ends the
    // call with nothing written.
    auto now = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(CommandError(device.error()));
    return std::pair{now, std::move(*device)};
}

// Runs right after a successful write, so a missing row is Internal, with `vanished` as its text,
// and not the NotFound a caller would get for an unknown id.
std::expected<Event, CommandError> read_back(db::TenantScopedConn& conn, Uuid const& id, std::string_view vanished) {
    auto event = get_event(conn, id);
    if (!event)
        return std::unexpected(event.error());
    if (!*event)
        return std::unexpected(CommandError::internal(std::string(vanished)));
    return std::move(**event);
}

} // namespace

// Keeps two outcomes apart: a failed query or an unreadable row is an error, while no live row for
// this tenant is a success holding nothing.
std::expected<std::optional<Event>, CommandError> get_event(db::TenantScopedConn& conn, Uuid const& id) {
    auto row = conn.query_optional(get_event_sql, {{":id", id}});
    if (!row)
        return std::unexpected(CommandError(row.error()));
    if (!*row)
        return std::optional<Event>{};
    auto event = event_from_row(**row);
    if (!event)
        return std::unexpected(CommandError(event.error()));
    return std::optional<Event>(std::move(*event));
}

std::expected<std::optional<Event>, CommandError> get_event_by_id_text(db::TenantScopedConn& conn,
                                                                       std::string_view id) {
    // A text that is no id ends as a NotFound error, whereas a well-formed id without a row is a
    // success holding nothing.
    auto parsed = parse_event_id(id);
    if (!parsed)
        return std::unexpected(parsed.error());
    return get_event(conn, *parsed);
}

std::expected<void, CommandError> insert_event_row(db::TenantScopedConn& conn, Uuid const& id, EventInput const& input) {
    // The rules are checked here, where every insert in this file passes, so creation and
    // insertion under a given id cannot skip them. Refused input never reaches the database.
    if (auto ok = validate_event_input(input); !ok)
        return std::unexpected(ok.error());
    auto stamp = write_stamp(conn);
    if (!stamp)
        return std::unexpected(stamp.error());
    if (auto inserted = conn.execute(insert_event_sql, row_params(input, id, *stamp)); !inserted)
        return std::unexpected(CommandError(inserted.error()));
    return {};
}

std::expected<Event, CommandError> insert_event_with_id(db::TenantScopedConn& conn, Uuid const& id,
                                                        EventInput const& input) {
    // The event is read again instead of being built from the input, so the answer shows what was
    // stored, such as the trimmed title and the stamped times.
    if (auto inserted = insert_event_row(conn, id, input); !inserted)
        return std::unexpected(inserted.error());
    return read_back(conn, id, "created event vanished");
}

std::expected<Event, CommandError> create_event(db::TenantScopedConn& conn, EventInput const& input) {
    // Each call makes a new id, so repeating it creates a second event; guarding against a
    // repeated request is left to the caller.
    return insert_event_with_id(conn, new_uuid_v7(), input);
}

std::expected<Event, CommandError> update_event(db::TenantScopedConn& conn, std::string_view id,
                                                EventInput const& patch) {
    // The content is checked before the id, so a call with both wrong is answered with the content
    // error.
    if (auto ok = validate_event_input(patch); !ok)
        return std::unexpected(ok.error());
    auto parsed = parse_event_id(id);
    if (!parsed)
        return std::unexpected(parsed.error());
    auto stamp = write_stamp(conn);
    if (!stamp)
        return std::unexpected(stamp.error());
    auto changed = conn.execute(update_event_sql, row_params(patch, *parsed, *stamp));
    if (!changed)
        return std::unexpected(CommandError(changed.error()));
    // Zero rows means that the id is unknown, belongs to another tenant or is deleted; the answer
    // is the same for all three and quotes the id as received.
    if (*changed == 0)
        return std::unexpected(CommandError::not_found(std::string(id)));
    return read_back(conn, *parsed, "updated event vanished");
}

// Reads the stored list, adds one start and writes the whole list back, all in one transaction.
// With [100,900] stored, excluding 250 writes [100,250,900]. Every failure returns before the
// commit.
std::expected<Event, CommandError> exclude_occurrence(db::TenantScopedConn& conn, std::string_view id,
                                                      int64_t occurrence_start) {
    auto parsed = parse_event_id(id);
    if (!parsed)
        return std::unexpected(parsed.error());
    // Immediate: the read below already holds the write lock, so a second exclusion waits
    // for this one's commit and then reads the list that holds it.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(CommandError(transaction.error()));
    auto event = get_event(conn, *parsed);
    if (!event)
        return std::unexpected(event.error());
    if (!*event)
        return std::unexpected(CommandError::not_found(std::string(id)));
    if (!(*event)->recurrence_rule)
        return std::unexpected(
            CommandError::invalid_input("event has no recurrence_rule \u2014 use delete_event(All) instead"));
    // A stored list that cannot be parsed ends the call, so it is not overwritten by a list
    // holding only the new start.
    auto starts = parse_recurrence_exceptions((*event)->recurrence_exceptions);
    if (!starts)
        return std::unexpected(starts.error());
    // Looked up before the range check, so a start already in the list is answered as a duplicate
    // even if it lies outside the range.
    if (std::ranges::find(*starts, occurrence_start) != starts->end())
        return std::unexpected(
            CommandError::invalid_input(fmt::format("occurrence {} already excluded", occurrence_start)));
    if (auto ok = check_event_time("occurrence start", occurrence_start); !ok)
        return std::unexpected(ok.error());
    starts->push_back(occurrence_start);
    // The whole list is sorted, so entries stored out of order are put in ascending order by this
    // write as well.
    std::ranges::sort(*starts);
    auto stamp = write_stamp(conn);
    if (!stamp)
        return std::unexpected(stamp.error());
    auto changed = conn.execute(exclude_sql, {{":exceptions", exceptions_json(*starts)},
                                              {":now", stamp->first},
                                              {":device_id", stamp->second},
                                              {":id", *parsed}});
    if (!changed)
        return std::unexpected(CommandError(changed.error()));
    if (*changed == 0)
        return std::unexpected(CommandError::not_found(std::string(id)));
    // Read before the commit, while the write lock is still held, so the answer is the event as
    // this call left it and not a later writer's version.
    auto updated = read_back(conn, *parsed, "event vanished after update");
    if (!updated)
        return updated;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(CommandError(committed.error()));
    return updated;
}

std::expected<void, CommandError> delete_event(db::TenantScopedConn& conn, std::string_view id, EditScope scope) {
    // Only All is carried out. The other scopes are refused before the id is parsed, so nothing is
    // deleted for them.
    if (scope != EditScope::All)
        return std::unexpected(CommandError::invalid_input(
            "scope ThisOnly/ThisAndFuture non impl\u00e9ment\u00e9 en Jalon 1 (\u00e9tape 3 \u2014 RRULE expansion)"));
    auto parsed = parse_event_id(id);
    if (!parsed)
        return std::unexpected(parsed.error());
    auto stamp = write_stamp(conn);
    if (!stamp)
        return std::unexpected(stamp.error());
    auto changed = conn.execute(delete_sql, {{":now", stamp->first}, {":device_id", stamp->second}, {":id", *parsed}});
    if (!changed)
        return std::unexpected(CommandError(changed.error()));
    // Also reached when the event was deleted earlier: repeating a delete answers NotFound, not
    // success.
    if (*changed == 0)
        return std::unexpected(CommandError::not_found(std::string(id)));
    return {};
}

std::expected<bool, CommandError> event_exists(db::TenantScopedConn& conn, Uuid const& id) {
    // count(*) without grouping gives exactly one row even when nothing matches, so query_one fits
    // here and absence shows as 0.
    auto row = conn.query_one(exists_sql, {{":id", id}});
    if (!row)
        return std::unexpected(CommandError(row.error()));
    auto count = row->get<int64_t>(0);
    if (!count)
        return std::unexpected(CommandError(count.error()));
    return *count > 0;
}

} // namespace varelix::kalora
