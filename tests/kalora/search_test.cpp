// Search over titles, descriptions and locations, the colour list, and the repair of the
// index for events trashed before the index existed.
#include "kalora/search.h"
#include "kalora_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using json = nlohmann::ordered_json;

namespace {

// Runs the query through the search command and returns the hits' titles in byte order. Sorting
// drops the ranking, so the tests that use this helper check which events match and leave the
// order of hits to the rank test.
std::vector<std::string> found(SessionFixture& s, std::string const& query) {
    std::vector<std::string> titles;
    for (auto const& hit : s.ok("cmd_kalora_search", {{"query", query}}))
        titles.push_back(hit["event"]["title"]);
    std::ranges::sort(titles);
    return titles;
}

using Titles = std::vector<std::string>;

} // namespace

// Each query runs against the same three events. The words of a query must all be found in one
// event, but each may sit in a different column: "2024 bilan" takes 2024 from the description and
// bilan from the title, while "bilan paris" fails because no event has a word starting with paris.
TEST(KaloraSearch, WordsArePrefixesFoundInAnyColumnIgnoringCaseAndAccents) {
    SessionFixture s;
    create_event(s, {{"title", "Réunion d'équipe"}});
    create_event(s, {{"title", "Bilan"}, {"description", "exercice 2024"}, {"location", "Lyon"}});
    create_event(s, {{"title", "E-mail a_b"}});
    // "l'équipe" finds nothing although "d'équipe" does: the event with équipe has no word
    // starting with l, and the one with Lyon has no équipe. Queries without a usable word, such as
    // blanks, punctuation or a lone quote, must give an empty list rather than an error. The last
    // query spells é as e plus a combining accent, and that form is expected to find nothing.
    struct Case {
        char const* query;
        Titles titles;
    } const cases[] = {
        {"reunion", {"Réunion d'équipe"}},
        {"réu", {"Réunion d'équipe"}},
        {"REU", {"Réunion d'équipe"}},
        {"Équipe", {"Réunion d'équipe"}},
        {"l'équipe", {}},
        {"d'équipe", {"Réunion d'équipe"}},
        {"2024 bilan", {"Bilan"}},
        {"bilan lyon", {"Bilan"}},
        {"bilan paris", {}},
        {"e-mail", {"E-mail a_b"}},
        {"a_b", {"E-mail a_b"}},
        {"", {}},
        {"   ", {}},
        {"!!! ???", {}},
        {"\"", {}},
        {"bilan*", {"Bilan"}},
        {"Re\u0301union", {}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(found(s, c.query), c.titles) << c.query;
}

// The first event holds the word once in its title and three times in its description, the second
// once in its description, so the first must come out on top. A lower rank number means a better
// match.
TEST(KaloraSearch, HitsCarryTheEventAndItsRankBestFirst) {
    SessionFixture s;
    create_event(s, {{"title", "Budget"}, {"description", "budget budget budget"}});
    create_event(s, {{"title", "Autre"}, {"description", "un budget"}});
    auto hits = s.ok("cmd_kalora_search", {{"query", "budget"}});
    ASSERT_EQ(hits.size(), 2u);
    // Collecting the keys in a vector checks their order as well as their names.
    std::vector<std::string> keys;
    for (auto const& item : hits[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"event", "rank"}));
    EXPECT_EQ(hits[0]["event"]["title"], "Budget");
    EXPECT_LT(hits[0]["rank"].get<double>(), hits[1]["rank"].get<double>());
}

TEST(KaloraSearch, TrashOtherTenantsEditsAndTheFiftyBest) {
    SessionFixture s;
    // This title would match "projet" too, so the single hit expected further down shows that a
    // trashed event is left out.
    auto trashed = create_event(s, {{"title", "Projet corbeille"}});
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    auto edited = create_event(s, {{"title", "Ancien titre"}});
    // The edit must replace the indexed words: the new title becomes findable and "ancien" stops
    // matching.
    s.ok("cmd_kalora_update_event",
         {{"id", edited["id"]}, {"patch", event_input({{"title", "Nouveau projet"}})}, {"scope", "all"}});
    EXPECT_EQ(found(s, "projet"), Titles{"Nouveau projet"});
    EXPECT_EQ(found(s, "ancien"), Titles{});
    auto tenant = s.tenant_id();
    // The edited event still exists, but a session of a fresh tenant must not see it. The first
    // tenant's id is kept beforehand so that the test can return to it.
    s.login_as(new_uuid_v7());
    EXPECT_EQ(found(s, "projet"), Titles{});
    s.login_as(tenant);
    // Creates "Lot 0" to "Lot 54". All 55 titles match "lot", so an answer of 50 comes from the
    // cap on hits and not from a lack of matches.
    for (int i = 0; i < 55; ++i)
        create_event(s, {{"title", "Lot " + std::to_string(i)}});
    EXPECT_EQ(s.ok("cmd_kalora_search", {{"query", "lot"}}).size(), 50u);
}

TEST(KaloraSearch, ColourListIsThePaletteInOrder) {
    SessionFixture s;
    auto colours = s.ok("cmd_kalora_list_colors");
    // An assertion that stops the test, because the lines below index up to entry 7.
    ASSERT_EQ(colours.size(), 8u);
    EXPECT_EQ(colours[0], json({{"id", 1},
                                {"name", "red"},
                                {"hex_clair", "#dc2626"},
                                {"hex_sombre", "#ef4444"},
                                {"hex_nuit", "#f87171"}}));
    EXPECT_EQ(colours[7], json({{"id", 8},
                                {"name", "rose"},
                                {"hex_clair", "#be185d"},
                                {"hex_sombre", "#ec4899"},
                                {"hex_nuit", "#f9a8d4"}}));
    // Ids start at 1 and follow the position, so entry 0 has id 1 and entry 7 has id 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(colours[static_cast<size_t>(i)]["id"], i + 1);
}

TEST(KaloraSearch, RegressionEventTrashedBeforeTheIndexCanBeRewrittenAfterTheRepair) {
    SessionFixture s;
    // The command that deletes this event leaves its row in the table with deleted_at set; the SQL
    // below relies on that to pick it out.
    auto trashed = create_event(s, {{"title", "Ancien"}, {"description", "d"}});
    create_event(s, {{"title", "Vivant"}});
    s.ok("cmd_kalora_delete_event", {{"id", trashed["id"]}, {"scope", "all"}});
    auto conn = s.conn();
    // Inserting into the column that bears the table's own name gives FTS5 a command instead of
    // storing a row. The statement fails if the check finds the index damaged, so its result
    // serves as the verdict.
    auto integrity = [&] {
        return conn.connection().execute(
            "INSERT INTO kalora_events_fts (kalora_events_fts) VALUES ('integrity-check')");
    };
    // A database indexed when it was older than version 9: the back-fill took live rows only.
    ASSERT_TRUE(conn.execute("INSERT INTO kalora_events_fts (kalora_events_fts, rowid, title, description, location) "
                             "SELECT 'delete', rowid, title, description, location FROM kalora_events "
                             "WHERE deleted_at IS NOT NULL"));
    // The check still passes with the trashed row absent from the index, so the gap has to be
    // found by the repair itself.
    ASSERT_TRUE(integrity());

    // The repair returns how many events it put back: 1 for the trashed row, then 0, which shows
    // that it can run again without adding an entry twice.
    EXPECT_EQ(kalora::repair_search_index(conn.connection()).value(), 1);
    EXPECT_EQ(kalora::repair_search_index(conn.connection()).value(), 0);
    // Rewriting and then deleting the trashed row are the operations that depend on its index
    // entry: FTS5 needs the old text to match what was indexed when that text is taken out. The
    // check runs again after each step.
    ASSERT_TRUE(conn.execute("UPDATE kalora_events SET title = 'Ancien 2' WHERE deleted_at IS NOT NULL"));
    EXPECT_TRUE(integrity());
    ASSERT_TRUE(conn.execute("DELETE FROM kalora_events WHERE deleted_at IS NOT NULL"));
    EXPECT_TRUE(integrity());
    // The live event must come through the repair untouched, and the trashed one must leave no hit
    // behind.
    EXPECT_EQ(found(s, "vivant"), Titles{"Vivant"});
    EXPECT_EQ(found(s, "ancien"), Titles{});
}
