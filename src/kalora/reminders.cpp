// Reminder passes. The scan reads the events whose reminder window a pass can reach with
// its own query (a reminder further ahead than any fixed look-ahead still fires), expands
// each over its own window, and records what it answers in one transaction.
#include "kalora/reminders.h"

#include "kalora/event_rules.h"
#include "kalora/kalora_error.h"
#include "kalora/recurrence.h"
#include "kalora/search.h"
#include "kalora/utc_time.h"
#include "logfile/log.h"

#include <fmt/format.h>

namespace varelix::kalora {

namespace {

// Also written into scan_sql, so the query and the scan move the window by the same amount for a
// given reminder.
constexpr int64_t ms_per_minute = 60'000;

// Live events with a usable reminder whose window [lo + M, hi + M + 1 min) they may reach:
// a single event overlapping it (or, of zero length, starting inside it), a series starting
// before its end.
const std::string scan_sql =
    fmt::format("SELECT {0} FROM kalora_events WHERE tenant_id = :tenant AND deleted_at IS NULL "
                "AND reminder_minutes BETWEEN 0 AND {1} AND ("
                "(recurrence_rule IS NULL AND starts_at < :hi_now + reminder_minutes * {2} + {2} "
                "AND ends_at >= :lo_now + reminder_minutes * {2}) "
                "OR (recurrence_rule IS NOT NULL AND starts_at < :hi_now + reminder_minutes * {2} + {2})) "
                "ORDER BY starts_at ASC",
                event_columns, max_reminder_minutes, ms_per_minute);

// The start is part of the key, so each occurrence of a series is remembered by itself.
constexpr std::string_view is_fired_sql =
    "SELECT 1 FROM kalora_reminder_fires WHERE tenant_id = :thex AND event_id = :event_id "
    "AND occurrence_starts_at = :start LIMIT 1";
// OR IGNORE makes a uniqueness conflict leave the existing row alone instead of failing the scan.
constexpr std::string_view insert_fire_sql =
    "INSERT OR IGNORE INTO kalora_reminder_fires (tenant_id, event_id, occurrence_starts_at, fired_at) "
    "VALUES (:thex, :event_id, :start, :now)";
// Names no tenant, so it runs on the plain connection and clears old rows whoever they belong to.
constexpr std::string_view gc_sql = "DELETE FROM kalora_reminder_fires WHERE fired_at < ?1";

// Due in [lo, hi): overlapping it, or an instant inside it.
bool is_due(EventOccurrence const& o, int64_t lo, int64_t hi) {
    // The window is half-open: an occurrence starting at `hi` is left to a later pass. One that
    // ends exactly at `lo` is out, unless it is an instant at `lo`, which is due.
    if (o.occurrence_starts_at >= hi)
        return false;
    return o.occurrence_ends_at > lo ||
           (o.occurrence_ends_at == o.occurrence_starts_at && o.occurrence_starts_at >= lo);
}

// Reads all candidates before the scan starts writing through the same connection. One unreadable
// row fails the load and with it the pass.
std::expected<std::vector<Event>, std::string> load_candidates(db::TenantScopedConn& conn, int64_t lo_now,
                                                               int64_t hi_now) {
    auto rows = conn.query(scan_sql, {{":lo_now", lo_now}, {":hi_now", hi_now}});
    if (!rows)
        return std::unexpected("list_events_raw: " + display(CommandError(rows.error())));
    std::vector<Event> events;
    for (auto const& row : *rows) {
        auto event = event_from_row(row);
        if (!event)
            return std::unexpected("list_events_raw: " + display(CommandError(event.error())));
        events.push_back(std::move(*event));
    }
    return events;
}

std::string plural(int64_t count, std::string_view one, std::string_view many) {
    return count == 1 ? fmt::format("Rappel : dans 1 {}", one) : fmt::format("Rappel : dans {} {}", count, many);
}

} // namespace

// An ordered_json keeps the order of insertion, so the order of these lines is the order of the
// keys in the output.
nlohmann::ordered_json reminder_payload_json(ReminderFiredPayload const& p) {
    nlohmann::ordered_json out;
    out["event_id"] = p.event_id;
    out["occurrence_starts_at"] = p.occurrence_starts_at;
    out["title"] = p.title;
    out["reminder_minutes"] = p.reminder_minutes;
    return out;
}

// Division rounds down to whole units, so 90 minutes reads as "dans 1 heure" and 47 hours as "dans
// 1 jour".
std::string reminder_text(int64_t occurrence_starts_at, int64_t now) {
    int64_t delta = saturating_sub(occurrence_starts_at, now);
    int64_t minutes = delta / ms_per_minute;
    // Also covers a negative delta, which is an occurrence that has already begun.
    if (delta < 60'000)
        return "Rappel : maintenant";
    if (delta < 3'600'000)
        return plural(minutes, "minute", "minutes");
    if (delta < 86'400'000)
        return plural(minutes / 60, "heure", "heures");
    return plural(minutes / 1440, "jour", "jours");
}

std::expected<std::vector<ReminderFiredPayload>, std::string> scan_due_reminders(db::TenantScopedConn& conn,
                                                                                 int64_t covered_from, int64_t now) {
    // An immediate transaction takes SQLite's write lock at once, so no other writer can record
    // the same reminder between the is_fired check and the insert.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected("kalora_fired insert: " + transaction.error().message);
    auto events = load_candidates(conn, covered_from, now);
    if (!events)
        return std::unexpected(events.error());
    std::vector<ReminderFiredPayload> due;
    for (auto const& event : *events) {
        // The query's BETWEEN lets no NULL through and bounds the minutes, so the optional holds a
        // value and the product stays small.
        int64_t offset = *event.reminder_minutes * ms_per_minute;
        // A reminder looks ahead by its own offset: with 10 minutes and covered_from at 12:00, the
        // occurrences sought start from 12:10.
        int64_t lo = covered_from + offset;
        int64_t hi = now + offset + reminder_window_ms;
        // One millisecond earlier so that an instant exactly at `lo` comes back; is_due
        // then drops what only touches the window's start.
        auto occurrences = expand_recurring(event, lo - 1, hi);
        // An event that cannot be expanded is passed over so that it does not silence the
        // reminders of the others.
        if (!occurrences)
            continue;
        for (auto const& occurrence : *occurrences) {
            if (!is_due(occurrence, lo, hi))
                continue;
            db::Params key{{":event_id", event.id}, {":start", occurrence.occurrence_starts_at}};
            auto fired = conn.query_optional(is_fired_sql, key);
            if (!fired)
                return std::unexpected("is_fired: " + fired.error().message);
            // Already recorded, which is normal: a long occurrence overlaps the windows of several
            // passes, and successive windows may overlap too.
            if (*fired)
                continue;
            // Added only now because the is_fired query has no :now parameter.
            key.push_back({":now", now});
            if (auto inserted = conn.execute(insert_fire_sql, key); !inserted)
                return std::unexpected("kalora_fired insert: " + inserted.error().message);
            due.push_back({event.id, occurrence.occurrence_starts_at, event.title, *event.reminder_minutes});
        }
    }
    // The list is handed back only once the records are committed. If the commit fails nothing is
    // announced, so no reminder goes out that a later pass would not know about.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected("kalora_fired insert: " + committed.error().message);
    return due;
}

// Deletes records older than `fires_kept_ms` and returns how many went. The subtraction saturates,
// so an extreme `now` cannot wrap into a cutoff in the future.
std::expected<int64_t, std::string> gc_old_reminder_fires(db::Connection& connection, int64_t now) {
    db::Value cutoff(saturating_sub(now, fires_kept_ms));
    auto deleted = connection.execute_positional(gc_sql, std::span<db::Value const>(&cutoff, 1));
    if (!deleted)
        return std::unexpected("gc delete: " + deleted.error().message);
    return *deleted;
}

RemindersScheduler::RemindersScheduler(std::shared_ptr<TenantContextHolder> holder, ReminderOutlets outlets,
                                       Clock clock, std::chrono::milliseconds interval)
    : m_holder(std::move(holder)), m_outlets(std::move(outlets)), m_clock(std::move(clock)), m_interval(interval) {}

// The thread uses this object's members, so it must be joined before any of them is destroyed.
RemindersScheduler::~RemindersScheduler() { stop(); }

// The token passed to `loop` belongs to the jthread, which is how request_stop() in stop() reaches
// the loop.
void RemindersScheduler::start() {
    m_thread = std::jthread([this](std::stop_token stop) { loop(stop); });
}

// Can be called repeatedly, since a joined thread is no longer joinable. A pass in progress is
// finished before join() returns, so the call may take that long, and an outlet must not call it
// from the scheduler's own thread.
void RemindersScheduler::stop() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread.join();
}

// Waits before it works, so the first pass comes one interval after start().
void RemindersScheduler::loop(std::stop_token stop) {
    while (true) {
        {
            std::unique_lock lock(m_wake_mutex);
            // The predicate is always false, so a stray wake-up does not start a pass early; only
            // the timeout or a stop request ends the wait. As wait_for then returns false in both
            // cases, stop_requested() tells them apart.
            if (m_wake.wait_for(lock, stop, m_interval, [] { return false; }) || stop.stop_requested())
                return;
        }
        // Runs after the inner block has released the mutex, so a long pass does not hold it.
        run_pass();
    }
}

void RemindersScheduler::run_pass() {
    int64_t now = m_clock();
    auto context = m_holder->tenant_context_current();
    // exchange() stands first so that the flag is consumed even when there is no context.
    // Otherwise it would stay set and reset the next session as well.
    if (m_session_ended.exchange(false) || !context) {
        m_session.reset();
        m_last_pass_now.reset();
        if (!context)
            return;
    }
    // Declared outside the block so that the connection is gone before `announce` calls the
    // outlets, which may take their time.
    std::vector<ReminderFiredPayload> due;
    {
        auto conn = db::tenant_scoped_conn(*context);
        if (!conn) {
            log::warn(reminders_target, "KALORA reminders scan error: conn: {}", conn.error().display());
            return;
        }
        // The pool's address is part of the mark, so the same tenant with a different pool counts
        // as a new session. The address is only compared, not followed.
        SessionMark mark{context->tenant_id, context->pool.get()};
        if (m_session != mark) {
            m_session = mark;
            // A new session has no earlier pass to continue from, so the time before it is not
            // made up.
            m_last_pass_now.reset();
            start_of_session(*conn, now);
        } else if (now - m_last_cleanup >= cleanup_every_ms) {
            start_of_session(*conn, now);
        }
        // Without an earlier pass, or after too long a gap, coverage begins at the present moment.
        int64_t covered_from = now;
        if (m_last_pass_now) {
            // With a window of one minute, a pass at 12:00:00 covers up to 12:01:00. If the next
            // comes at 12:01:30, coverage resumes from 12:01:00 and the 30 seconds are not lost.
            int64_t previous_end = *m_last_pass_now + reminder_window_ms;
            if (now - previous_end <= max_bridged_gap_ms)
                covered_from = std::min(previous_end, now);
        }
        auto scanned = scan_due_reminders(*conn, covered_from, now);
        if (!scanned) {
            log::warn(reminders_target, "KALORA reminders scan error: {}", scanned.error());
            return;
        }
        // Set only after a successful scan. After a failure the older time stays, so the next pass
        // tries to cover the missed span as long as the gap can still be bridged.
        m_last_pass_now = now;
        due = std::move(*scanned);
    }
    announce(due, now);
}

void RemindersScheduler::start_of_session(db::TenantScopedConn& conn, int64_t now) {
    // Set before the work, so a failing cleanup is tried again after `cleanup_every_ms` and not in
    // each pass.
    m_last_cleanup = now;
    auto purged = gc_old_reminder_fires(conn.connection(), now);
    if (!purged)
        log::warn(reminders_target, "KALORA reminders GC failed at startup: {}", purged.error());
    else if (*purged > 0)
        log::info(reminders_target, "KALORA reminders GC: {} old fires purged", *purged);
    // Like the purge, a failed repair is only logged; the reminder scan that follows goes ahead.
    if (auto repaired = repair_search_index(conn.connection()); !repaired)
        log::warn(reminders_target, "KALORA search index repair failed: {}", repaired.error().display());
}

// Both outlets are optional and work independently. The text uses the `now` of the pass, so it
// agrees with the window that made the reminder due.
void RemindersScheduler::announce(std::vector<ReminderFiredPayload> const& due, int64_t now) {
    for (auto const& payload : due) {
        if (m_outlets.notify)
            m_outlets.notify(payload.title, reminder_text(payload.occurrence_starts_at, now));
        if (!m_outlets.emit)
            continue;
        // The reminder is already recorded as fired, so a failed emit is logged and not repeated,
        // and the remaining ones still go out.
        if (auto emitted = m_outlets.emit(reminder_fired_event, reminder_payload_json(payload)); !emitted)
            log::warn(reminders_target, "KALORA reminder emit failed: {}", emitted.error());
    }
}

} // namespace varelix::kalora
