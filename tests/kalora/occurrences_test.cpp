// The occurrence listing: window edges, the reply's shape and order, and events that
// cannot be expanded left out while the others are listed.
#include "kalora_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Gives the command arguments with the range in its object form. The bounds are passed on
// unchecked, so tests can hand over equal, reversed or extreme values.
json range(int64_t from, int64_t to) { return {{"range", {{"from", from}, {"to", to}}}}; }

// Keeps the reply's order and any repeated titles, so comparing the result checks the order and
// the number of occurrences as well as which events were found.
std::vector<std::string> titles(nlohmann::ordered_json const& listed) {
    std::vector<std::string> out;
    for (auto const& o : listed)
        out.push_back(o["event"]["title"]);
    return out;
}

} // namespace

TEST(KaloraOccurrences, WindowEdgesOfSingleEvents) {
    SessionFixture s;
    int64_t from = utc("2024-01-15T09:00Z");
    int64_t to = utc("2024-01-15T10:00Z");
    // An event is in the window when it starts before `to` and ends after `from`, both strictly.
    // An event ending at 09:00 or starting at 10:00 only touches the window 09:00 to 10:00 and
    // stays out.
    create_event(s, {{"title", "ends at from"}, {"starts_at", from - hour_ms}, {"ends_at", from}});
    create_event(s, {{"title", "starts at to"}, {"starts_at", to}, {"ends_at", to + hour_ms}});
    // With no duration, the end equals the start, so an instant exactly at `from` fails the test
    // "ends after `from`". One millisecond later it passes.
    create_event(s, {{"title", "instant at from"}, {"starts_at", from}, {"ends_at", from}});
    create_event(s, {{"title", "instant inside"}, {"starts_at", from + 1}, {"ends_at", from + 1}});
    // Created last but expected first: it starts a day before the window, and the reply is ordered
    // by start, not by creation.
    create_event(s, {{"title", "running through"}, {"starts_at", from - day_ms}, {"ends_at", to + day_ms}});
    auto listed = s.ok("cmd_kalora_list_events", range(from, to));
    EXPECT_EQ(titles(listed), (std::vector<std::string>{"running through", "instant inside"}));
    auto const& single = listed[1];
    EXPECT_EQ(single["is_recurring"], false);
    // The id is the event's id, "@" and the occurrence start in epoch milliseconds.
    EXPECT_EQ(single["occurrence_id"], single["event"]["id"].get<std::string>() + "@" + std::to_string(from + 1));
    std::vector<std::string> keys;
    for (auto const& item : single.items())
        keys.push_back(item.key());
    // The reply is an ordered_json, which keeps members in the order they were written, so this
    // fixes their order too.
    EXPECT_EQ(keys, (std::vector<std::string>{"event", "occurrence_starts_at", "occurrence_ends_at", "is_recurring",
                                              "occurrence_id"}));
}

TEST(KaloraOccurrences, RangeMustBeIncreasingAndMayBeAPair) {
    SessionFixture s;
    create_event(s);
    // Equal bounds are refused like reversed ones: an empty window is an input error, not an empty
    // list.
    for (auto [from, to] : {std::pair{5, 5}, std::pair{6, 5}})
        EXPECT_EQ(s.error("cmd_kalora_list_events", range(from, to)),
                  json({{"kind", "InvalidInput"}, {"message", "EventRange.to must be > from"}}));
    // The range is also accepted as a two-element array, `from` first. The default event at 09:00
    // lies within that day.
    auto pair = s.ok("cmd_kalora_list_events", {{"range", {utc("2024-01-15T00:00Z"), utc("2024-01-16T00:00Z")}}});
    EXPECT_EQ(pair.size(), 1u);
    // A missing member is answered with a plain text naming the argument and the command, unlike
    // the object with `kind` and `message` that a range in the wrong order gets.
    EXPECT_EQ(s.error("cmd_kalora_list_events", {{"range", {{"from", 1}}}}),
              "invalid args `range` for command `cmd_kalora_list_events`: missing field `to`");
}

TEST(KaloraOccurrences, SeriesStartsOnWholeSecondsAndKeepsTheDuration) {
    SessionFixture s;
    // The extra 123 ms must vanish from the occurrences. The stored duration of exactly two hours
    // still applies, so the occurrence of 5 January runs from 10:00:00.000 to 12:00:00.000.
    int64_t start = utc("2024-01-01T10:00Z") + 123;
    create_event(s, {{"starts_at", start}, {"ends_at", start + 2 * hour_ms}, {"recurrence_rule", "FREQ=DAILY"}});
    // The window opens an hour after the occurrence has started, so the expansion has to look back
    // by the event's duration to find it.
    auto listed = s.ok("cmd_kalora_list_events", range(utc("2024-01-05T11:00Z"), utc("2024-01-05T12:00Z")));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["occurrence_starts_at"], utc("2024-01-05T10:00Z"));
    EXPECT_EQ(listed[0]["occurrence_ends_at"], utc("2024-01-05T12:00Z"));
    EXPECT_EQ(listed[0]["is_recurring"], true);
    // This window opens at the very end of the occurrence. Had the 123 ms been kept, the end would
    // be 12:00:00.123 and the occurrence would still be listed.
    EXPECT_TRUE(s.ok("cmd_kalora_list_events", range(utc("2024-01-05T12:00Z"), utc("2024-01-05T13:00Z"))).empty());
}

TEST(KaloraOccurrences, UnusableSeriesAreLeftOutAndTheOthersListed) {
    SessionFixture s;
    int64_t day = utc("2024-01-15T00:00Z");
    // A rule of spaces does not turn the event into a single one. Its own time, 09:00 to 10:00 on
    // the 15th, lies in the window, so it would show up if it were treated that way.
    create_event(s, {{"title", "blank rule"}, {"recurrence_rule", "  "}});
    create_event(s, {{"title", "bad rule"}, {"recurrence_rule", "FREQ=SOMETIMES"}});
    auto bad_list = create_event(s, {{"title", "bad list"}, {"recurrence_rule", "FREQ=DAILY"}});
    // Starts at 08:00, an hour before "single", which settles the order expected below.
    create_event(s, {{"title", "fine"}, {"starts_at", day + 8 * hour_ms}, {"recurrence_rule", "FREQ=DAILY"}});
    create_event(s, {{"title", "single"}});
    auto conn = s.conn();
    // The rule of this event is valid; only the exclusion list is spoiled, written straight to the
    // table. It is well-formed JSON, but 1.5 is not a whole number of milliseconds.
    ASSERT_TRUE(conn.execute("UPDATE kalora_events SET recurrence_exceptions = '[1.5]' WHERE title = 'bad list'"));
    EXPECT_EQ(titles(s.ok("cmd_kalora_list_events", range(day, day + day_ms))),
              (std::vector<std::string>{"fine", "single"}));
}

TEST(KaloraOccurrences, AnswerIsSortedStablyByOccurrenceStart) {
    SessionFixture s;
    int64_t day = utc("2024-03-01T00:00Z");
    create_event(s, {{"title", "daily 10h"},
                     {"starts_at", day + 10 * hour_ms},
                     {"ends_at", day + 11 * hour_ms},
                     {"recurrence_rule", "FREQ=DAILY"}});
    // Shares its start, 10:00 on 2 March, with the second occurrence of "daily 10h". For such a
    // tie the sort must keep the order the events had before it, with the series first.
    create_event(s, {{"title", "later single at 10h"},
                     {"starts_at", day + day_ms + 10 * hour_ms},
                     {"ends_at", day + day_ms + 11 * hour_ms}});
    // COUNT=2 ends this series on 3 March, so it adds one occurrence on the 2nd and one on the
    // 3rd.
    create_event(s, {{"title", "daily 8h"},
                     {"starts_at", day + day_ms + 8 * hour_ms},
                     {"ends_at", day + day_ms + 9 * hour_ms},
                     {"recurrence_rule", "FREQ=DAILY;COUNT=2"}});
    auto listed = s.ok("cmd_kalora_list_events", range(day, day + 3 * day_ms));
    EXPECT_EQ(titles(listed), (std::vector<std::string>{"daily 10h", "daily 8h", "daily 10h", "later single at 10h",
                                                        "daily 8h", "daily 10h"}));
    // Occurrences of one series share the event id, so only the start within the occurrence id
    // tells them apart.
    std::set<std::string> ids;
    for (auto const& o : listed)
        ids.insert(o["occurrence_id"]);
    EXPECT_EQ(ids.size(), listed.size());
}

TEST(KaloraOccurrences, AllDaySeriesGivesOneOccurrencePerUtcDay) {
    SessionFixture s;
    int64_t day = utc("2024-05-01T00:00Z");
    create_event(s,
                 {{"starts_at", day}, {"ends_at", day + day_ms}, {"all_day", true}, {"recurrence_rule", "FREQ=DAILY"}});
    // The window holds 4, 5 and 6 May. The occurrence of the 3rd ends exactly at `from` and that
    // of the 7th starts exactly at `to`, so neither counts.
    EXPECT_EQ(s.ok("cmd_kalora_list_events", range(day + 3 * day_ms, day + 6 * day_ms)).size(), 3u);
}

TEST(KaloraOccurrences, WindowBeyondTheCalendarRangeListsSingleEventsOnly) {
    SessionFixture s;
    create_event(s, {{"title", "series"}, {"recurrence_rule", "FREQ=DAILY"}});
    create_event(s, {{"title", "single"}});
    // The widest range an int64_t allows cannot be expanded for a series. The series is then left
    // out and the command still succeeds, with the single event found as usual.
    auto listed =
        s.ok("cmd_kalora_list_events", range(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(titles(listed), (std::vector<std::string>{"single"}));
}

TEST(KaloraOccurrences, TrashedAndOtherTenantsEventsAreNeverListed) {
    SessionFixture s;
    auto trashed = create_event(s, {{"title", "trashed"}});
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    // Read before the switch, because the last login has to return to the tenant that owns the
    // trashed event.
    auto tenant = s.tenant_id();
    s.login_as(new_uuid_v7());
    create_event(s, {{"title", "other tenant"}});
    s.login_as(tenant);
    // The window from 1970 to 2030 covers both events, so only the deletion and the tenant can
    // keep them out.
    EXPECT_TRUE(s.ok("cmd_kalora_list_events", range(0, utc("2030-01-01T00:00Z"))).empty());
}
