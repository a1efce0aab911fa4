// Creating, reading, rewriting, excluding and deleting events through the dispatcher on a
// real encrypted database.
#include "kalora_factory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Sends commands by name through SessionFixture and compares the JSON that comes back: s.ok for an
// answer, s.error for a refusal. Each test builds its own fixture and creates its events there, so
// counts and listings start from nothing. Where the commands cannot show or produce a state, the
// test uses SQL through s.conn(). Refused arguments come back as plain strings, while a command's
// own refusals are objects with a kind.
std::vector<std::string> keys_of(nlohmann::ordered_json const& object) {
    std::vector<std::string> keys;
    for (auto const& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Counts rows, not live events: the query does not look at deleted_at, and a deleted event keeps
// its row.
int64_t count_events(SessionFixture& s) {
    auto conn = s.conn();
    return conn.query_one("SELECT count(*) FROM kalora_events WHERE tenant_id = :tenant")->get<int64_t>(0).value();
}

// Cuts a 32-digit id into groups of 8, 4, 4, 4 and 12. An id shorter than 20 characters makes
// substr throw.
std::string hyphenated_form(std::string const& id) {
    return id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" +
           id.substr(20);
}

// Members of extra win over the default rule, since update() replaces a key that is already there.
json series_input(json extra = json::object()) {
    json input = {{"recurrence_rule", "FREQ=DAILY"}};
    input.update(extra);
    return input;
}

} // namespace

TEST(KaloraEvents, CreateAnswersSixteenKeysInOrderAndGetReadsTheSameEvent) {
    SessionFixture s;
    auto created = create_event(s, {{"title", "  Réunion  "}});
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{
                                    "id", "title", "description", "location", "starts_at", "ends_at", "all_day",
                                    "color_id", "color_hex", "recurrence_rule", "recurrence_exceptions",
                                    "reminder_minutes", "metadata", "linkado_action_id", "created_at", "updated_at"}));
    EXPECT_EQ(created["title"], "Réunion");
    EXPECT_EQ(created["all_day"], false);
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    auto id = created["id"].get<std::string>();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // An optional member that was not sent is still present in the answer, as null.
    for (auto const* key : {"description", "location", "color_id", "color_hex", "recurrence_rule",
                            "recurrence_exceptions", "reminder_minutes", "metadata", "linkado_action_id"})
        EXPECT_TRUE(created[key].is_null()) << key;

    EXPECT_EQ(s.ok("cmd_kalora_get_event", {{"id", id}}), created);
    // The lookup takes other spellings of the same id: braces with hyphens here, and upper case
    // after urn:uuid: below.
    EXPECT_EQ(s.ok("cmd_kalora_get_event", {{"id", "{" + hyphenated_form(id) + "}"}}), created);
    auto upper = hyphenated_form(id);
    std::ranges::transform(upper, upper.begin(), ::toupper);
    EXPECT_EQ(s.ok("cmd_kalora_get_event", {{"id", "urn:uuid:" + upper}}), created);
    // Text that is no id is answered as NotFound, whereas a well-formed id that matches nothing
    // reads as null, as the deletion and tenant tests show.
    EXPECT_EQ(s.error("cmd_kalora_get_event", {{"id", "abc"}}), json({{"kind", "NotFound"}, {"message", "abc"}}));

    // The device is stored with the row but is not among the sixteen keys, so it is read by SQL.
    auto conn = s.conn();
    auto device = conn.query_one("SELECT device_id FROM kalora_events WHERE tenant_id = :tenant");
    EXPECT_EQ(device->get<std::string>(0).value(), conn.device_id().value());
}

TEST(KaloraEvents, OptionalMembersAreStoredAsSent) {
    SessionFixture s;
    // Empty strings and zero are values, not absence: they must come back as sent, not as null.
    // The space inside the metadata shows that its text is kept as it was.
    auto created = create_event(s, {{"description", ""},
                                    {"location", "Salle 2"},
                                    {"all_day", true},
                                    {"color_id", 3},
                                    {"color_hex", "#ABCDEF"},
                                    {"recurrence_rule", ""},
                                    {"recurrence_exceptions", "[]"},
                                    {"reminder_minutes", 0},
                                    {"metadata", "{\"habit\": 1}"}});
    EXPECT_EQ(created["description"], "");
    EXPECT_EQ(created["color_hex"], "#ABCDEF");
    EXPECT_EQ(created["recurrence_rule"], "");
    EXPECT_EQ(created["recurrence_exceptions"], "[]");
    EXPECT_EQ(created["reminder_minutes"], 0);
    EXPECT_EQ(created["metadata"], "{\"habit\": 1}");
    EXPECT_EQ(created["all_day"], true);
}

TEST(KaloraEvents, ArgumentsAreRefusedBeforeTheCommandRuns) {
    SessionFixture s;
    EXPECT_EQ(s.error("cmd_kalora_create_event", json::object()),
              "invalid args `input` for command `cmd_kalora_create_event`: command cmd_kalora_create_event "
              "missing required key input");
    auto missing_title = s.error("cmd_kalora_create_event", {{"input", {{"starts_at", 1}, {"ends_at", 2}}}});
    EXPECT_EQ(missing_title, "invalid args `input` for command `cmd_kalora_create_event`: missing field `title`");
    // The member is a string that holds JSON, so a real array is a type error even though its
    // entry is an integer.
    auto array_exceptions =
        s.error("cmd_kalora_create_event", {{"input", event_input({{"recurrence_exceptions", json::array({1})}})}});
    EXPECT_EQ(array_exceptions, "invalid args `input` for command `cmd_kalora_create_event`: invalid type: "
                                "sequence, expected a string");
    auto created = create_event(s);
    auto bad_scope =
        s.error("cmd_kalora_update_event", {{"id", created["id"]}, {"patch", event_input()}, {"scope", "some"}});
    EXPECT_EQ(bad_scope, "invalid args `scope` for command `cmd_kalora_update_event`: unknown variant `some`, "
                         "expected one of `this_only`, `this_and_future`, `all`");
    EXPECT_EQ(count_events(s), 1);
}

TEST(KaloraEvents, RequestIdMemorisesTheFirstCreation) {
    SessionFixture s;
    auto first = s.ok("cmd_kalora_create_event", {{"input", event_input()}, {"requestId", "req-1_a"}});
    // The repeat is answered from the memo: even an invalid input is not looked at.
    auto repeat = s.ok("cmd_kalora_create_event", {{"input", event_input({{"title", " "}})}, {"requestId", "req-1_a"}});
    EXPECT_EQ(repeat, first);
    EXPECT_EQ(count_events(s), 1);

    // A refused creation is not memorised: the same request id works for the valid call that
    // follows, which brings the count to 2.
    EXPECT_EQ(s.error("cmd_kalora_create_event", {{"input", event_input({{"title", ""}})}, {"requestId", "req-2"}}),
              json({{"kind", "InvalidInput"}, {"message", "title must not be empty"}}));
    s.ok("cmd_kalora_create_event", {{"input", event_input()}, {"requestId", "req-2"}});
    EXPECT_EQ(count_events(s), 2);

    // Too long, empty, with a space, with a dot: such ids are neither refused nor remembered, so
    // both calls create an event. Four forms sent twice add 8 to the 2 rows above, hence 10.
    for (std::string malformed : {std::string(65, 'a'), std::string(""), std::string("a b"), std::string("a.b")}) {
        s.ok("cmd_kalora_create_event", {{"input", event_input()}, {"requestId", malformed}});
        s.ok("cmd_kalora_create_event", {{"input", event_input()}, {"requestId", malformed}});
    }
    EXPECT_EQ(count_events(s), 10);
}

TEST(KaloraEvents, UpdateReplacesTheWholeContent) {
    SessionFixture s;
    auto created = create_event(
        s, series_input(
               {{"all_day", true}, {"reminder_minutes", 15}, {"recurrence_exceptions", "[1]"}, {"location", "Lyon"}}));
    // Lets the clock move on, since updated_at must be strictly later than at creation and an
    // update in the same instant would be equal.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    for (char const* scope : {"all", "this_only", "this_and_future"}) {
        // The three scopes give the same result: the row is rewritten from the patch. A stored
        // member that the patch omits goes back to null or false and is not merged.
        auto updated = s.ok("cmd_kalora_update_event",
                            {{"id", created["id"]}, {"patch", event_input({{"title", " Bilan "}})}, {"scope", scope}});
        EXPECT_EQ(updated["title"], "Bilan");
        EXPECT_EQ(updated["all_day"], false);
        for (auto const* key : {"recurrence_rule", "recurrence_exceptions", "reminder_minutes", "location"})
            EXPECT_TRUE(updated[key].is_null()) << key;
        EXPECT_EQ(updated["created_at"], created["created_at"]);
        EXPECT_GT(updated["updated_at"].get<int64_t>(), created["updated_at"].get<int64_t>());
    }
}

TEST(KaloraEvents, UpdateRefusals) {
    SessionFixture s;
    auto created = create_event(s);
    auto update = [&](json id, json patch) {
        return s.error("cmd_kalora_update_event", {{"id", id}, {"patch", patch}, {"scope", "all"}});
    };
    // Both the id and the times are wrong here; the input rules answer before the event is looked
    // up.
    EXPECT_EQ(update("abc", event_input({{"ends_at", 0}})),
              json({{"kind", "InvalidInput"}, {"message", "ends_at must be >= starts_at"}}));
    EXPECT_EQ(update("abc", event_input()), json({{"kind", "NotFound"}, {"message", "abc"}}));
    s.ok("cmd_kalora_delete_event", {{"id", created["id"]}, {"scope", "all"}});
    EXPECT_EQ(update(created["id"], event_input()), json({{"kind", "NotFound"}, {"message", created["id"]}}));
}

TEST(KaloraEvents, ExclusionsAreSortedAndRefusedWhenRepeated) {
    SessionFixture s;
    auto series = create_event(s, series_input());
    auto excluded = s.ok("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 900}});
    EXPECT_EQ(excluded["recurrence_exceptions"], "[900]");
    // The starts arrive as 900, 100, 250 and end up as 100, 250, 900: the list follows time, not
    // the order of the calls.
    excluded = s.ok("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 100}});
    excluded = s.ok("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 250}});
    EXPECT_EQ(excluded["recurrence_exceptions"], "[100,250,900]");
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 250}}),
              json({{"kind", "InvalidInput"}, {"message", "occurrence 250 already excluded"}}));
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence",
                      {{"id", series["id"]}, {"occurrenceStartsAt", std::numeric_limits<int64_t>::max()}}),
              json({{"kind", "InvalidInput"},
                    {"message", "occurrence start must be between -62135596800000 and 253402300799999"}}));

    // An event without a rule has no occurrence to leave out, so the refusal points to deletion.
    auto single = create_event(s);
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence", {{"id", single["id"]}, {"occurrenceStartsAt", 1}}),
              json({{"kind", "InvalidInput"},
                    {"message", "event has no recurrence_rule \u2014 use delete_event(All) instead"}}));
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence", {{"id", "nope"}, {"occurrenceStartsAt", 1}}),
              json({{"kind", "NotFound"}, {"message", "nope"}}));
}

TEST(KaloraEvents, AMalformedStoredListIsReportedAndLeftAsItWas) {
    SessionFixture s;
    auto series = create_event(s, series_input());
    auto conn = s.conn();
    // Written by SQL because the input rules refuse an entry that is not an integer.
    ASSERT_TRUE(conn.execute("UPDATE kalora_events SET recurrence_exceptions = '[\"x\"]' WHERE tenant_id = :tenant"));
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 5}}),
              json({{"kind", "InvalidInput"}, {"message", "recurrence_exceptions entries must be i64"}}));
    EXPECT_EQ(s.ok("cmd_kalora_get_event", {{"id", series["id"]}})["recurrence_exceptions"], "[\"x\"]");
}

TEST(KaloraEvents, ExcludedOccurrenceLeavesTheListing) {
    SessionFixture s;
    auto series = create_event(s, series_input());
    // Three whole days, with an occurrence at 09:00 on the 16th, 17th and 18th. An exclusion names
    // the exact start, so excluding 09:00 on the 17th leaves the two others.
    json range = {{"from", utc("2024-01-16T00:00Z")}, {"to", utc("2024-01-19T00:00Z")}};
    EXPECT_EQ(s.ok("cmd_kalora_list_events", {{"range", range}}).size(), 3u);
    s.ok("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", utc("2024-01-17T09:00Z")}});
    auto listed = s.ok("cmd_kalora_list_events", {{"range", range}});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["occurrence_starts_at"], utc("2024-01-16T09:00Z"));
    EXPECT_EQ(listed[1]["occurrence_starts_at"], utc("2024-01-18T09:00Z"));
}

TEST(KaloraEvents, ConcurrentExclusionsOfOneSeriesAllStay) {
    SessionFixture s;
    auto series = create_event(s, series_input());
    constexpr int writers = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            // Each call adds one start to the same stored list. If two calls could both read it
            // before either wrote, one start would be lost. i is captured by value because the
            // loop changes it while the threads run.
            s.ok("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 1000 + i}});
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s.ok("cmd_kalora_get_event", {{"id", series["id"]}})["recurrence_exceptions"],
              "[1000,1001,1002,1003,1004,1005,1006,1007]");
}

TEST(KaloraEvents, DeleteTakesTheWholeSeriesOnly) {
    SessionFixture s;
    auto series = create_event(s, series_input());
    // The scope is refused before the id is looked up, so a known id and an unknown one get the
    // same answer.
    for (char const* scope : {"this_only", "this_and_future"})
        for (json id : {json(series["id"].get<std::string>()), json("unknown")})
            EXPECT_EQ(s.error("cmd_kalora_delete_event", {{"id", id}, {"scope", scope}}),
                      json({{"kind", "InvalidInput"},
                            {"message", "scope ThisOnly/ThisAndFuture non impl\u00e9ment\u00e9 en Jalon 1 "
                                        "(\u00e9tape 3 \u2014 RRULE expansion)"}}));
    EXPECT_TRUE(s.ok("cmd_kalora_delete_event", {{"id", series["id"]}, {"scope", "all"}}).is_null());
    // After the deletion, commands that change the event answer NotFound, while reading it gives
    // null and listing leaves it out.
    EXPECT_EQ(s.error("cmd_kalora_delete_event", {{"id", series["id"]}, {"scope", "all"}}),
              json({{"kind", "NotFound"}, {"message", series["id"]}}));
    EXPECT_TRUE(s.ok("cmd_kalora_get_event", {{"id", series["id"]}}).is_null());
    EXPECT_EQ(s.error("cmd_kalora_exclude_occurrence", {{"id", series["id"]}, {"occurrenceStartsAt", 1}}),
              json({{"kind", "NotFound"}, {"message", series["id"]}}));
    EXPECT_TRUE(s.ok("cmd_kalora_list_events", {{"range", {{"from", 0}, {"to", utc("2030-01-01T00:00Z")}}}}).empty());
    auto conn = s.conn();
    // The row stays in the table after deletion, marked by deleted_at, which holds the same
    // instant as updated_at.
    auto row = conn.query_one("SELECT deleted_at, updated_at FROM kalora_events WHERE tenant_id = :tenant");
    EXPECT_EQ(row->get<int64_t>(0).value(), row->get<int64_t>(1).value());
}

TEST(KaloraEvents, AnotherTenantSeesNothingAndNoSessionIsRefused) {
    SessionFixture s;
    auto created = create_event(s);
    // The new tenant gets the answers an absent event would get: null for the read, NotFound for
    // the writes.
    s.login_as(new_uuid_v7());
    EXPECT_TRUE(s.ok("cmd_kalora_get_event", {{"id", created["id"]}}).is_null());
    EXPECT_EQ(
        s.error("cmd_kalora_update_event", {{"id", created["id"]}, {"patch", event_input()}, {"scope", "all"}})["kind"],
        "NotFound");
    EXPECT_EQ(s.error("cmd_kalora_delete_event", {{"id", created["id"]}, {"scope", "all"}})["kind"], "NotFound");
    s.logout();
    // The same session has to be there for reading, for creating and for the colour list, which
    // takes no arguments at all. The refusal has a kind but no message.
    for (auto const& [command, args] :
         std::vector<std::pair<std::string, json>>{{"cmd_kalora_get_event", {{"id", created["id"]}}},
                                                   {"cmd_kalora_create_event", {{"input", event_input()}}},
                                                   {"cmd_kalora_list_colors", json::object()}})
        EXPECT_EQ(s.error(command, args), json({{"kind", "SessionRequired"}})) << command;
}
