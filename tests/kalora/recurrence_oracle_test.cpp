// Recurrence expansion checked against occurrence starts computed by python3-dateutil
// (fixtures/make_recurrence_oracle.py): daily, weekly by day, monthly by day, COUNT,
// UNTIL, exclusions and the 1000-start cap.
#include "kalora/recurrence.h"
#include "kalora_factory.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace varelix;
using namespace varelix::testing;

namespace {

// If the fixture cannot be opened, parse throws on the empty input, so a wrong working directory
// or VARELIX_TEST_ROOT fails the test instead of giving no cases.
nlohmann::json oracle_cases() {
    std::ifstream in(kalora_fixture("recurrence_oracle.json"));
    return nlohmann::json::parse(in);
}

// Builds the event in memory, with no session or database. The exclusions go in as JSON text, the
// form in which the event holds them.
kalora::Event series(nlohmann::json const& c) {
    kalora::Event e;
    e.id = "0123456789abcdef0123456789abcdef";
    e.title = c["name"];
    e.starts_at = c["starts_at"];
    e.ends_at = e.starts_at + c["duration"].get<int64_t>();
    e.recurrence_rule = c["rule"];
    e.recurrence_exceptions = c["exceptions"].dump();
    return e;
}

} // namespace

TEST(KaloraRecurrence, ExpansionMatchesTheIndependentOracle) {
    auto cases = oracle_cases();
    // Without a lower limit, a truncated fixture would let the loop pass while checking little or
    // nothing.
    ASSERT_GE(cases.size(), 15u);
    for (auto const& c : cases) {
        auto occurrences = kalora::expand_recurring(series(c), c["from"], c["to"]);
        // Has to stop the test, since the loop below dereferences the result, which holds no list
        // after an error.
        ASSERT_TRUE(occurrences) << c["name"] << ": " << occurrences.error().message;
        std::vector<int64_t> starts;
        for (auto const& o : *occurrences) {
            starts.push_back(o.occurrence_starts_at);
            EXPECT_EQ(o.occurrence_ends_at - o.occurrence_starts_at, c["duration"].get<int64_t>());
            EXPECT_TRUE(o.is_recurring);
        }
        // Compares the whole list, so a missing, extra or misplaced start fails, and the case name
        // says which rule did.
        EXPECT_EQ(starts, c["starts"].get<std::vector<int64_t>>()) << c["name"];
    }
}

TEST(KaloraRecurrence, ListingAnswersTheOracleStartsThroughTheCommand) {
    SessionFixture s;
    auto cases = oracle_cases();
    auto const& c = cases[3]; // weekly by day
    // The case is picked by position; this check catches a fixture whose order has changed. The
    // case's exclusions are not passed to create_event, so a case that relies on them would not
    // give the same starts here.
    ASSERT_EQ(c["name"], "weekly by day");
    auto event = create_event(s, {{"starts_at", c["starts_at"]},
                                  {"ends_at", c["starts_at"].get<int64_t>() + c["duration"].get<int64_t>()},
                                  {"recurrence_rule", c["rule"]}});
    auto listed = s.ok("cmd_kalora_list_events", {{"range", {{"from", c["from"]}, {"to", c["to"]}}}});
    std::vector<int64_t> starts;
    for (auto const& o : listed) {
        starts.push_back(o["occurrence_starts_at"]);
        EXPECT_EQ(o["occurrence_id"],
                  event["id"].get<std::string>() + "@" + std::to_string(o["occurrence_starts_at"].get<int64_t>()));
    }
    EXPECT_EQ(starts, c["starts"].get<std::vector<int64_t>>());
}
