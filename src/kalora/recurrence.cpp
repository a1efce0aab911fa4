// Expansion through libical's rule iterator. DTSTART is the event's start floored to the
// second, in UTC; the iterator jumps to the window's lower bound when the rule allows it
// (no COUNT), and otherwise walks from DTSTART, at most `max_skipped_starts` starts before
// the window, so that no rule can keep a listing busy for long.
#include "kalora/recurrence.h"

#include "core/unicode_text.h"
#include "kalora/event_rules.h"
#include "kalora/utc_time.h"
#include "logfile/log.h"

#include <libical/ical.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>

namespace varelix::kalora {

namespace {

// Bounds the walk for rules that cannot jump: one start per second uses it up after about 23 days
// of starts before the window.
constexpr size_t max_skipped_starts = 2'000'000;
// libical counts years in an int and stops iterating far below this; bounds outside it
// are clamped, which changes nothing libical would produce.
constexpr int64_t libical_min_year = 1;
constexpr int64_t libical_max_year = 9999;

// Lets unique_ptr free the iterator on each way out of collect_starts.
struct IteratorFree {
    void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};

// Starts from the null time so that members not set here have defined values. Only the year is
// clamped; month, day and time stay as they are.
icaltimetype ical_utc(int64_t epoch_ms) {
    auto f = utc_fields(epoch_ms);
    icaltimetype t = icaltime_null_time();
    t.year = static_cast<int>(std::clamp(f.year, libical_min_year, libical_max_year));
    t.month = f.month;
    t.day = f.day;
    t.hour = f.hour;
    t.minute = f.minute;
    t.second = f.second;
    t.is_date = 0;
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

// Reads the fields as UTC without looking at the zone, which fits the UTC times ical_utc hands to
// the iterator. A date without a time counts as midnight.
int64_t epoch_ms_of_ical(icaltimetype const& t) {
    return epoch_ms_of(
        UtcFields{t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second});
}

std::string libical_error_text() {
    auto const* text = icalerror_strerror(icalerrno);
    return text ? text : "unknown error";
}

// The rule as libical reads it, or its refusal.
std::expected<icalrecurrencetype, CommandError> read_rule(std::string const& rule) {
    // icalerrno keeps its value between calls, so an error left by an earlier one would make a
    // good rule look refused.
    icalerror_clear_errno();
    auto parsed = icalrecurrencetype_from_string(rule.c_str());
    if (parsed.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
        // The text is taken before the error is cleared, as clearing would lose the reason.
        auto text = icalerrno != ICAL_NO_ERROR ? libical_error_text() : std::string("FREQ is required");
        icalerror_clear_errno();
        return std::unexpected(CommandError::invalid_input("RRULE parse error: " + text));
    }
    return parsed;
}

struct Starts {
    std::vector<int64_t> values;
    bool hit_limit = false;
};

// Both bounds are inclusive here, so a start exactly at `lower` or `upper` can be returned;
// expand_recurring applies the exact overlap test afterwards.
Starts collect_starts(icalrecurrencetype const& rule, int64_t dtstart_ms, int64_t lower, int64_t upper,
                      std::set<int64_t> const& excluded_seconds) {
    Starts out;
    std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, ical_utc(dtstart_ms)));
    if (!it)
        return out;
    // COUNT runs from DTSTART, so jumping would give wrong occurrences: ten daily starts from 1
    // January are used up on 10 January and must give nothing for a window on the 20th. The result
    // can be ignored because starts before `lower` are skipped below anyway.
    if (rule.count == 0 && lower > dtstart_ms)
        (void)icalrecur_iterator_set_start(it.get(), ical_utc(lower));
    size_t skipped = 0;
    for (auto t = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it.get())) {
        int64_t start = epoch_ms_of_ical(t);
        if (start > upper)
            break;
        if (start < lower) {
            if (++skipped >= max_skipped_starts) {
                out.hit_limit = true;
                break;
            }
            continue;
        }
        // Compared in whole seconds because an exclusion may carry milliseconds that the floored
        // starts lack. floor_div rounds down before 1970 too: -1,500 ms belongs to second -2,
        // where plain division would give -1.
        if (excluded_seconds.contains(floor_div(start, 1000)))
            continue;
        out.values.push_back(start);
        // Excluded starts do not count towards this limit, as they never reach `values`.
        if (out.values.size() >= max_occurrence_starts) {
            out.hit_limit = true;
            break;
        }
    }
    return out;
}

} // namespace

// The id depends only on the event's id and the start, so the same occurrence gets the same id in
// each listing, whatever the window.
EventOccurrence make_occurrence(Event const& event, int64_t start, int64_t end, bool recurring) {
    return EventOccurrence{event, start, end, recurring, fmt::format("{}@{}", event.id, start)};
}

std::expected<std::string, CommandError> format_exdate(int64_t epoch_ms) {
    if (!in_calendar_range(epoch_ms))
        return std::unexpected(out_of_calendar_range_utc(epoch_ms));
    return ical_utc_datetime(epoch_ms);
}

std::expected<std::vector<EventOccurrence>, CommandError> expand_recurring(Event const& event, int64_t from,
                                                                           int64_t to) {
    std::vector<EventOccurrence> out;
    if (!event.recurrence_rule) {
        // The strict tests leave out an event of zero length exactly at `from`; a caller that
        // wants it must ask from one millisecond earlier.
        if (event.starts_at < to && event.ends_at > from)
            out.push_back(make_occurrence(event, event.starts_at, event.ends_at, false));
        return out;
    }
    auto exceptions = parse_recurrence_exceptions(event.recurrence_exceptions);
    if (!exceptions)
        return std::unexpected(exceptions.error());
    // Only the range check is wanted here; the formatted text is thrown away.
    if (auto start = format_exdate(event.starts_at); !start)
        return std::unexpected(start.error());
    std::set<int64_t> excluded_seconds;
    for (auto exception : *exceptions) {
        if (auto formatted = format_exdate(exception); !formatted)
            return std::unexpected(formatted.error());
        excluded_seconds.insert(floor_div(exception, 1000));
    }
    auto rule = read_rule(trim_white_space(*event.recurrence_rule));
    if (!rule)
        return std::unexpected(rule.error());
    // An end before the start counts as zero length, and the saturating subtraction keeps extreme
    // times from overflowing.
    int64_t duration = std::max<int64_t>(0, saturating_sub(event.ends_at, event.starts_at));
    // An occurrence that began before the window may still reach into it: for a two-hour event and
    // a window from 10:00, starts are needed from 08:00 on.
    int64_t lower = saturating_sub(from, duration);
    // Checked before ical_utc sees them, because it clamps years and would silently turn a far
    // bound into another date.
    for (auto bound : {lower, to})
        if (!in_calendar_range(bound))
            return std::unexpected(out_of_calendar_range_utc(bound));
    // libical works in whole seconds, so a start at 1,500 ms is iterated from 1,000 ms.
    int64_t dtstart = floor_div(event.starts_at, 1000) * 1000;
    auto starts = collect_starts(*rule, dtstart, lower, to, excluded_seconds);
    if (starts.hit_limit)
        log::warn(recurrence_target,
                  "expand_recurring hit hard limit {} (range too wide or RRULE too frequent) event_id={} rrule={}",
                  max_occurrence_starts, event.id, *event.recurrence_rule);
    // Drops the edges collect_starts lets through: a start at `to`, and one at `lower`, whose end
    // only touches `from`.
    for (auto start : starts.values)
        if (start < to && start + duration > from)
            out.push_back(make_occurrence(event, start, start + duration, true));
    return out;
}

} // namespace varelix::kalora
