// The reminders scheduler: once a minute, the occurrences of the open session whose
// reminder falls due are recorded in kalora_reminder_fires (so each is announced once,
// across restarts too), then announced as a system notification and the event
// kalora:reminder:fired. Without a session a pass does nothing at all.
//
// A pass covers, for an event reminded M minutes ahead, the window [lo + M min, now + M min
// + 1 min) where lo is the end of the previous pass's window (the passes' windows touch,
// so an event of zero length between two passes is still caught) or, for the first pass
// of a session, `now`. The recording of a pass is one transaction committed before the
// announcements: a pass that fails records nothing and the next one tries again.
//
// The clean-up of records older than 30 days runs at the first pass of each session and
// then once a day; the same session start also repairs the search index (search.h).
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "db/tenant_context_holder.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace varelix::kalora {

inline constexpr std::string_view reminders_target = "varelix_desktop_lib::kalora::reminders";
inline constexpr std::string_view reminder_fired_event = "kalora:reminder:fired";
inline constexpr int64_t reminder_window_ms = 60'000;
inline constexpr int64_t fires_kept_ms = 2'592'000'000; // 30 days
inline constexpr int64_t cleanup_every_ms = 86'400'000;
// The longest gap between passes that the next pass still covers; after a longer one (the
// machine slept) only occurrences still running are announced.
inline constexpr int64_t max_bridged_gap_ms = 600'000;

struct ReminderFiredPayload {
    std::string event_id;
    int64_t occurrence_starts_at = 0;
    std::string title;
    int64_t reminder_minutes = 0;
    bool operator==(ReminderFiredPayload const&) const = default;
};

[[nodiscard]] nlohmann::ordered_json reminder_payload_json(ReminderFiredPayload const& payload);

// "Rappel : maintenant", "Rappel : dans 1 minute", "… {} minutes", "… 1 heure",
// "… {} heures", "… 1 jour", "… {} jours".
[[nodiscard]] std::string reminder_text(int64_t occurrence_starts_at, int64_t now);

// Records and answers the occurrences due in the pass windows of [covered_from, now]; the
// records are committed only when the whole scan succeeded. The error texts are those of
// the log: "list_events_raw: …", "is_fired: …", "kalora_fired insert: …".
[[nodiscard]] std::expected<std::vector<ReminderFiredPayload>, std::string> scan_due_reminders(
    db::TenantScopedConn& conn, int64_t covered_from, int64_t now);

// Deletes the records of every tenant fired before now − 30 days; the count deleted.
[[nodiscard]] std::expected<int64_t, std::string> gc_old_reminder_fires(db::Connection& connection, int64_t now);

// Where announcements go: the shell's notifications and its events to the pages.
struct ReminderOutlets {
    std::function<void(std::string const& title, std::string const& body)> notify;
    std::function<std::expected<void, std::string>(std::string_view event, nlohmann::ordered_json const& payload)> emit;
};

class RemindersScheduler {
public:
    using Clock = std::function<int64_t()>;

    RemindersScheduler(std::shared_ptr<TenantContextHolder> holder, ReminderOutlets outlets, Clock clock,
                       std::chrono::milliseconds interval = std::chrono::seconds(60));
    ~RemindersScheduler();
    RemindersScheduler(RemindersScheduler const&) = delete;
    RemindersScheduler& operator=(RemindersScheduler const&) = delete;

    // Starts the loop on its own thread: a pass, then `interval` after the end of each pass.
    void start();
    // Wakes the loop and waits for the pass in progress to end. Idempotent.
    void stop();

    // One pass, on the calling thread: session start work, scan, announcements.
    void run_pass();

    // The session ended (logout): the next session starts afresh, with its clean-up, even
    // when it reuses the same tenant and an equal pool address.
    void session_ended() { m_session_ended = true; }

private:
    struct SessionMark {
        Uuid tenant_id{};
        void const* pool = nullptr;
        bool operator==(SessionMark const&) const = default;
    };

    void loop(std::stop_token stop);
    void start_of_session(db::TenantScopedConn& conn, int64_t now);
    void announce(std::vector<ReminderFiredPayload> const& due, int64_t now);

    std::shared_ptr<TenantContextHolder> m_holder;
    ReminderOutlets m_outlets;
    Clock m_clock;
    std::chrono::milliseconds m_interval;

    // State of the passes, touched only by the thread running them.
    std::optional<SessionMark> m_session;
    std::optional<int64_t> m_last_pass_now;
    int64_t m_last_cleanup = 0;
    std::atomic<bool> m_session_ended{false};

    std::mutex m_wake_mutex;
    std::condition_variable_any m_wake;
    std::jthread m_thread;
};

} // namespace varelix::kalora
