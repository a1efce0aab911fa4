// The reminders scheduler with an injected clock on a real database: each due occurrence
// is recorded once and announced through the notifier and the page event, never twice,
// also across a restart; passes leave no gap; a failed pass records nothing.
#include "kalora/reminders.h"
#include "kalora_factory.h"
#include "plugins/plugin_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace varelix;
using namespace varelix::testing;
using json = nlohmann::ordered_json;

namespace {

// Records what the scheduler announces on its two ways out. The outlets point back into this
// object, so it must outlive any scheduler that uses them; the tests declare it first for that
// reason.
struct Announcements {
    plugins::HeadlessNotifier notifier;
    // The event outlet may run on the scheduler's own thread, so it appends under this lock. The
    // tests read `events` without it, but only after passes run on their own thread.
    std::mutex mutex;
    std::vector<std::pair<std::string, json>> events;

    // Both outlets capture `this`, and the event outlet always reports success, so the failing
    // pass tested below has to fail in the database.
    kalora::ReminderOutlets outlets() {
        return {[this](std::string const& title, std::string const& body) {
                    (void)notifier.notify({title, body, {}});
                },
                [this](std::string_view event, json const& payload) -> std::expected<void, std::string> {
                    std::lock_guard lock(mutex);
                    events.emplace_back(std::string(event), payload);
                    return {};
                }};
    }
    // Gives the notifications as "title | body", in the order the notifier holds them.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (auto const& n : notifier.raised())
            out.push_back(n.title + " | " + n.body);
        return out;
    }
};

// Drives a scheduler by hand. Its loop is never started, so a pass runs on the calling thread and
// is complete when pass_at returns.
class Clocked {
public:
    explicit Clocked(SessionFixture& s, Announcements& a) : m_s(s), m_a(a), m_scheduler(make()) {}

    // The time is set before the pass because the scheduler asks the clock during it. It may also
    // go back, as one test does from 09:30 to 08:31.
    void pass_at(int64_t now) {
        m_now = now;
        m_scheduler->run_pass();
    }
    // Tells the scheduler alone that the session is over; the fixture stays logged in.
    void end_session() { m_scheduler->session_ended(); }
    // A new scheduler on the same database, as after a restart of the program.
    void restart() { m_scheduler = make(); }

private:
    std::unique_ptr<kalora::RemindersScheduler> make() {
        return std::make_unique<kalora::RemindersScheduler>(m_s.app().states.try_get<TenantContextHolder>(),
                                                            m_a.outlets(), [this] { return m_now.load(); });
    }
    SessionFixture& m_s;
    Announcements& m_a;
    std::atomic<int64_t> m_now{0};
    // Must stay the last member: make() uses the two references and the clock reads m_now, so
    // these have to be initialised before the scheduler and destroyed after it.
    std::unique_ptr<kalora::RemindersScheduler> m_scheduler;
};

// Counts the stored records for all events together, so a test can tell an announcement that was
// recorded from one that was not.
int64_t fires(SessionFixture& s) {
    auto conn = s.conn();
    return conn.query_one("SELECT count(*) FROM kalora_reminder_fires")->get<int64_t>(0).value();
}

} // namespace

// Time left is cut down to whole units, never rounded up: 3'599'999 ms is one millisecond short of
// an hour and reads 59 minutes. Less than a minute, or a start already past, reads "maintenant".
TEST(KaloraReminders, TextsAtTheirThresholds) {
    struct Case {
        int64_t delta;
        char const* text;
    } const cases[] = {
        {-5 * 60'000, "Rappel : maintenant"},   {59'999, "Rappel : maintenant"},
        {60'000, "Rappel : dans 1 minute"},     {119'999, "Rappel : dans 1 minute"},
        {120'000, "Rappel : dans 2 minutes"},   {3'599'999, "Rappel : dans 59 minutes"},
        {3'600'000, "Rappel : dans 1 heure"},   {7'199'999, "Rappel : dans 1 heure"},
        {7'200'000, "Rappel : dans 2 heures"},  {86'399'999, "Rappel : dans 23 heures"},
        {86'400'000, "Rappel : dans 1 jour"},   {172'799'999, "Rappel : dans 1 jour"},
        {172'800'000, "Rappel : dans 2 jours"},
    };
    int64_t now = utc("2024-01-15T09:00Z");
    for (auto const& c : cases)
        EXPECT_EQ(kalora::reminder_text(now + c.delta, now), c.text) << c.delta;
}

TEST(KaloraReminders, AnnouncedOnceThroughNotifierAndEventAlsoAcrossARestart) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    auto event = create_event(s, {{"title", "Comité"}, {"reminder_minutes", 15}});
    create_event(s, {{"title", "Sans rappel"}});
    // The reminder is due at 08:45:00. A pass looks 60 seconds ahead, here to 08:44:30, so it is
    // still too early; the next one reaches 08:45:30 and announces it, with 15 minutes and 30
    // seconds left, shown as 15.
    clock.pass_at(utc("2024-01-15T08:43:30Z"));
    EXPECT_TRUE(a.bodies().empty());
    clock.pass_at(utc("2024-01-15T08:44:30Z"));
    EXPECT_EQ(a.bodies(), std::vector<std::string>{"Comité | Rappel : dans 15 minutes"});
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].first, "kalora:reminder:fired");
    // Comparing the dumped text checks the order of the payload's members as well as their values.
    EXPECT_EQ(a.events[0].second.dump(), json({{"event_id", event["id"]},
                                               {"occurrence_starts_at", event["starts_at"]},
                                               {"title", "Comité"},
                                               {"reminder_minutes", 15}})
                                             .dump());
    clock.pass_at(utc("2024-01-15T08:45:31Z"));
    // The new scheduler remembers nothing of earlier passes, so only the record in the database
    // can stop a second announcement.
    clock.restart();
    clock.pass_at(utc("2024-01-15T08:46:00Z"));
    clock.pass_at(utc("2024-01-15T09:30:00Z")); // in progress: still overlapping, already announced
    EXPECT_EQ(a.bodies().size(), 1u);
    EXPECT_EQ(fires(s), 1);

    // A new reminder offset does not announce the same occurrence again; a new start does.
    s.ok("cmd_kalora_update_event", {{"id", event["id"]},
                                     {"patch", event_input({{"title", "Comité"}, {"reminder_minutes", 30}})},
                                     {"scope", "all"}});
    // The patch carries the default 09:00 start again, so only the offset has changed. The
    // reminder is now due at 08:30, but this event and start are already recorded.
    clock.pass_at(utc("2024-01-15T08:31:00Z"));
    s.ok("cmd_kalora_update_event", {{"id", event["id"]},
                                     {"patch", event_input({{"title", "Comité"},
                                                            {"starts_at", utc("2024-01-15T11:00Z")},
                                                            {"ends_at", utc("2024-01-15T12:00Z")},
                                                            {"reminder_minutes", 0}})},
                                     {"scope", "all"}});
    // With offset 0 the moved event is due at its new start. The pass comes 20 seconds later and
    // still announces it, because no record exists for 11:00.
    clock.pass_at(utc("2024-01-15T11:00:20Z"));
    EXPECT_EQ(a.bodies(),
              (std::vector<std::string>{"Comité | Rappel : dans 15 minutes", "Comité | Rappel : maintenant"}));
}

TEST(KaloraReminders, EachOccurrenceOfASeriesIsAnnouncedByItsOwnStart) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    // 2880 minutes are two days, so each pass concerns the occurrence two days ahead: the 15th
    // announces the 17th, the 16th announces the 18th. The occurrences of the 15th and 16th, due
    // on the 13th and 14th, are not made up for.
    create_event(s, {{"title", "Daily"}, {"recurrence_rule", "FREQ=DAILY"}, {"reminder_minutes", 2880}});
    clock.pass_at(utc("2024-01-15T09:00:00Z"));
    clock.pass_at(utc("2024-01-16T09:00:00Z"));
    EXPECT_EQ(a.bodies(), (std::vector<std::string>{"Daily | Rappel : dans 2 jours", "Daily | Rappel : dans 2 jours"}));
    ASSERT_EQ(a.events.size(), 2u);
    EXPECT_EQ(a.events[0].second["occurrence_starts_at"], utc("2024-01-17T09:00Z"));
    EXPECT_EQ(a.events[1].second["occurrence_starts_at"], utc("2024-01-18T09:00Z"));
}

TEST(KaloraReminders, RegressionReminderFurtherAheadThanADayStillFires) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    // Due on 12 January at 09:00, three days ahead, so the search for occurrences must reach as
    // far as the reminder offset. Ten seconds late, slightly less than three days remain, which
    // reads 2 jours.
    create_event(s, {{"title", "Voyage"}, {"reminder_minutes", 3 * 1440}});
    clock.pass_at(utc("2024-01-12T09:00:10Z"));
    EXPECT_EQ(a.bodies(), std::vector<std::string>{"Voyage | Rappel : dans 2 jours"});
}

TEST(KaloraReminders, RegressionInstantEventBetweenTwoPassesIsNotMissed) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    int64_t t0 = utc("2024-01-15T09:00:00Z");
    // The first pass covers [t0, t0 + 60 s); the next starts 61.5 s later.
    for (int64_t at : {t0 + 60'700, t0 + 60'000})
        create_event(s, {{"title", "Instant"}, {"starts_at", at}, {"ends_at", at}, {"reminder_minutes", 0}});
    // Lies before the first pass, which has no earlier one to continue from, so it is not
    // announced.
    create_event(s, {{"title", "Too early"}, {"starts_at", t0 - 1}, {"ends_at", t0 - 1}, {"reminder_minutes", 0}});
    clock.pass_at(t0);
    EXPECT_TRUE(a.bodies().empty());
    clock.pass_at(t0 + 61'500);
    EXPECT_EQ(a.bodies().size(), 2u);
}

TEST(KaloraReminders, RegressionAFailedPassRecordsNothingAndTheNextOneAnnounces) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    create_event(s, {{"title", "Premier"}, {"reminder_minutes", 0}});
    auto second =
        create_event(s, {{"title", "Second"}, {"starts_at", utc("2024-01-15T09:00:30Z")}, {"reminder_minutes", 0}});
    auto conn = s.conn();
    // Makes the database refuse the record of "Second" only. In SQLite, ABORT undoes just the
    // failing statement, so the record of "Premier" disappears only if the whole pass is rolled
    // back.
    ASSERT_TRUE(conn.connection().execute(
        "CREATE TRIGGER refuse_second BEFORE INSERT ON kalora_reminder_fires WHEN new.event_id = '" +
        second["id"].get<std::string>() + "' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    clock.pass_at(utc("2024-01-15T09:00:00Z"));
    // "Premier" is not announced either: announcements must wait until all records of the pass are
    // stored, or the repeated pass would announce it twice.
    EXPECT_TRUE(a.bodies().empty());
    EXPECT_EQ(fires(s), 0);
    ASSERT_TRUE(conn.connection().execute("DROP TRIGGER refuse_second"));
    // The failed pass must not count as covered, otherwise "Premier", due at 09:00:00, would be
    // lost here.
    clock.pass_at(utc("2024-01-15T09:00:05Z"));
    EXPECT_EQ(a.bodies(), (std::vector<std::string>{"Premier | Rappel : maintenant", "Second | Rappel : maintenant"}));
}

TEST(KaloraReminders, NothingWithoutASessionOrForTrashedEvents) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    auto trashed = create_event(s, {{"title", "Supprimé"}, {"reminder_minutes", 0}});
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    clock.pass_at(utc("2024-01-15T09:00:00Z"));
    // Due at 09:00 as well, and not trashed, so only the missing session keeps the next pass
    // silent.
    create_event(s, {{"title", "Plus tard"}, {"reminder_minutes", 0}});
    s.logout();
    clock.pass_at(utc("2024-01-15T09:00:10Z"));
    EXPECT_TRUE(a.bodies().empty());
    s.login_as(s.tenant_id());
    EXPECT_EQ(fires(s), 0);
}

TEST(KaloraReminders, OldRecordsArePurgedAfterLoginAndThenDaily) {
    SessionFixture s;
    Announcements a;
    Clocked clock(s, a);
    int64_t now = utc("2024-03-01T12:00:00Z");
    auto conn = s.conn();
    // A failed ASSERT inside a lambda leaves only the lambda; the test would go on to the counts
    // below.
    auto add_fire = [&](std::string const& id, int64_t fired_at) {
        ASSERT_TRUE(conn.execute("INSERT INTO kalora_reminder_fires VALUES (:thex, :id, 1, :at)",
                                 {{":id", id}, {":at", fired_at}}));
    };
    // Records older than 30 days are purged: 31 days goes, 29 stays.
    add_fire("old", now - 31 * day_ms);
    add_fire("recent", now - 29 * day_ms);
    clock.pass_at(now);
    EXPECT_EQ(fires(s), 1);
    // By the next pass this record is 30 days and an hour old, past the limit, yet it stays
    // because the last purge was only an hour before. It goes with the purge a day after the
    // first.
    add_fire("later", now - 30 * day_ms);
    clock.pass_at(now + hour_ms);
    EXPECT_EQ(fires(s), 2);
    clock.pass_at(now + day_ms); // "recent" is now exactly 30 days old and stays
    EXPECT_EQ(fires(s), 1);
    // A logout and a new login of the same tenant clean up again at once.
    add_fire("after logout", now - 40 * day_ms);
    // Without this call the next pass, an hour after the last purge, would leave both records in
    // place.
    clock.end_session();
    clock.pass_at(now + day_ms + hour_ms); // within the day, yet purged: "recent" too by now
    EXPECT_EQ(fires(s), 0);
}

TEST(KaloraReminders, TheLoopRunsPassesUntilStopped) {
    SessionFixture s;
    Announcements a;
    create_event(s, {{"title", "Boucle"}, {"reminder_minutes", 0}});
    // The clock stands still at the event's start, so every pass finds the same reminder due, and
    // the record has to keep it to one announcement.
    kalora::RemindersScheduler scheduler(
        s.app().states.try_get<TenantContextHolder>(), a.outlets(), [] { return utc("2024-01-15T09:00:00Z"); },
        std::chrono::milliseconds(10));
    scheduler.start();
    // Waits about five seconds at the least before giving up, and ends as soon as the first
    // notification is there.
    for (int i = 0; i < 500 && a.bodies().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Ends the loop before the final comparison, so no later pass can add to the list while it is
    // checked.
    scheduler.stop();
    EXPECT_EQ(a.bodies(), std::vector<std::string>{"Boucle | Rappel : maintenant"});
}
