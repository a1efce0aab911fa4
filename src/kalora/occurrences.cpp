// Window query and listing. The query's two branches match the partial indexes on
// (tenant_id, starts_at) and (tenant_id, recurrence_rule) of live rows.
#include "kalora/occurrences.h"

#include "logfile/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace varelix::kalora {

namespace {

// Both tests of the first branch are strict, so an event ending exactly at :from or starting
// exactly at :to is out. A series is bounded by its start alone, since the row's end belongs to
// its first occurrence; expansion decides the rest.
const std::string window_sql =
    fmt::format("SELECT {} FROM kalora_events WHERE tenant_id = :tenant AND deleted_at IS NULL AND "
                "((recurrence_rule IS NULL AND starts_at < :to AND ends_at > :from) OR "
                "(recurrence_rule IS NOT NULL AND starts_at < :to)) ORDER BY starts_at ASC",
                event_columns);

const std::string all_sql =
    fmt::format("SELECT {} FROM kalora_events WHERE tenant_id = :tenant AND deleted_at IS NULL ORDER BY starts_at ASC",
                event_columns);

} // namespace

std::expected<std::vector<Event>, CommandError> list_events_raw(db::TenantScopedConn& conn,
                                                                std::optional<EventRange> const& range) {
    if (range && range->from >= range->to)
        return std::unexpected(CommandError::invalid_input("EventRange.to must be > from"));
    std::vector<Event> events;
    // The row callback can only answer true or false, so the first conversion error is carried out
    // through this variable.
    std::optional<AppError> row_failure;
    db::Params params;
    // Only the window query names :from and :to, so without a range nothing is bound here. The
    // :tenant value is left to the tenant-scoped connection in both cases.
    if (range)
        params = {{":from", range->from}, {":to", range->to}};
    auto done = conn.query_each(range ? window_sql : all_sql, params, [&](db::Row const& row) {
        auto event = event_from_row(row);
        if (!event) {
            row_failure = event.error();
            return false;
        }
        events.push_back(std::move(*event));
        return true;
    });
    if (!done)
        return std::unexpected(CommandError(done.error()));
    // One unreadable row fails the whole call, so a caller does not get a partial list as if it
    // were complete.
    if (row_failure)
        return std::unexpected(CommandError(*row_failure));
    return events;
}

std::expected<std::vector<EventOccurrence>, CommandError> list_occurrences(db::TenantScopedConn& conn,
                                                                           EventRange const& range) {
    auto events = list_events_raw(conn, range);
    if (!events)
        return std::unexpected(events.error());
    std::vector<EventOccurrence> out;
    for (auto const& event : *events) {
        // The query lets in each series that starts before the range ends, so an empty expansion
        // is normal here, for instance for a series that has already finished.
        auto occurrences = expand_recurring(event, range.from, range.to);
        if (!occurrences) {
            log::warn(operations_target, "skipping event with invalid RRULE: {} event_id={} rrule={}",
                      occurrences.error().message, event.id, event.recurrence_rule.value_or(""));
            continue;
        }
        std::ranges::move(*occurrences, std::back_inserter(out));
    }
    // Events arrive by their first start, but a series begun in January puts its March occurrences
    // ahead of a single event of early March. Sorting mends this, and being stable it keeps equal
    // starts in the query's order.
    std::ranges::stable_sort(out, {}, &EventOccurrence::occurrence_starts_at);
    return out;
}

} // namespace varelix::kalora
