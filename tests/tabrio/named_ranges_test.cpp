// Named ranges through the dispatcher: the stored forms, uniqueness without regard to
// letter case (also between two racing creates), scopes, update, delete and resolve.
#include "tabrio_factory.h"

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Wraps the fields in the "input" object the command expects. The default range is valid, so a
// test of names need not give one; extra adds optional fields such as sheet_id or description.
json create_args(std::string const& workbook, std::string name, std::string range_ref = "B2:B13",
                 json extra = json::object()) {
    json input = {{"spreadsheet_id", workbook}, {"name", std::move(name)}, {"range_ref", std::move(range_ref)}};
    input.update(extra);
    return {{"input", input}};
}

} // namespace

TEST(TabrioNamedRanges, CreateStoresTrimmedNameAndReferenceAsWritten) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Name and range lose the spaces around them, while the description keeps its own. The range
    // is not normalised: lower case and the reversed corners of "b2:a1" stay as typed.
    auto created = s.ok("cmd_tabrio_create_named_range",
                        create_args(book.id, "  total_2026 ", " b2:a1 ", {{"description", " x "}}));
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"id", "spreadsheet_id", "sheet_id", "name", "range_ref",
                                                          "description", "created_at", "updated_at"}));
    EXPECT_EQ(created["name"], "total_2026");
    EXPECT_EQ(created["range_ref"], "b2:a1");
    EXPECT_EQ(created["description"], " x ");
    EXPECT_TRUE(created["sheet_id"].is_null());
    EXPECT_EQ(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}), ordered::array({created}));

    EXPECT_EQ(s.ok("cmd_tabrio_resolve_named_range", {{"spreadsheetId", book.id}, {"name", "total_2026"}}), "b2:a1");
    // Resolving takes the name exactly as stored, without trimming or folding case, although
    // uniqueness ignores case. A miss, even for an empty name, gives null and not an error.
    for (auto const* other : {" total_2026 ", "TOTAL_2026", ""})
        EXPECT_TRUE(s.ok("cmd_tabrio_resolve_named_range", {{"spreadsheetId", book.id}, {"name", other}}).is_null());
}

TEST(TabrioNamedRanges, CreateRefusalsInTheirOrder) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto other = make_workbook(s, "Autre");
    struct Case {
        json args;
        json answer;
    };
    // The first three cases drop one fault at a time and so give the order: name, range, workbook
    // id. A sheet of another workbook exists, but is answered as not found because it does not
    // belong to this one.
    Case const cases[] = {
        {create_args("", "", ""), invalid("name must not be empty")},
        {create_args("", "ok", "A1:B2:C3"), invalid("range_ref invalid (expected 'A1' or 'A1:Z99')")},
        {create_args("", "ok"), invalid("empty spreadsheet_id")},
        {create_args(book.id, "A1"), invalid("name 'A1' looks like a cell address")},
        {create_args(book.id, "Sum"), invalid("name 'Sum' is reserved (formula function or boolean)")},
        {create_args("inconnu", "ok"), not_found("spreadsheet inconnu")},
        {create_args(book.id, "ok", "A1", {{"sheet_id", other.first_sheet}}), not_found("sheet " + other.first_sheet)},
        {{{"input", {{"spreadsheet_id", book.id}, {"name", "ok"}}}},
         "invalid args `input` for command `cmd_tabrio_create_named_range`: missing field `range_ref`"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_create_named_range", c.args), c.answer) << c.args.dump();
    // None of the refused creates above left a row behind.
    EXPECT_TRUE(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}).empty());
    EXPECT_EQ(s.error("cmd_tabrio_list_named_ranges", {{"spreadsheetId", ""}}), invalid("empty spreadsheet_id"));
}

TEST(TabrioNamedRanges, NamesDifferingOnlyByCaseCannotCoexist) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto other = make_workbook(s, "Autre");
    // The first range belongs to one sheet and those tried next to the whole workbook, yet they
    // clash: a scope does not give a name a space of its own. The message repeats the casing that
    // was asked for.
    auto sheet_scoped =
        s.ok("cmd_tabrio_create_named_range", create_args(book.id, "Total", "A1", {{"sheet_id", book.first_sheet}}));
    EXPECT_EQ(sheet_scoped["sheet_id"], book.first_sheet);
    for (auto const* clash : {"Total", "TOTAL", "total"})
        EXPECT_EQ(s.error("cmd_tabrio_create_named_range", create_args(book.id, clash)),
                  invalid(std::string("name '") + clash + "' already exists in this spreadsheet"));
    // The rule stops at the workbook: the same name in another one is accepted.
    s.ok("cmd_tabrio_create_named_range", create_args(other.id, "TOTAL"));

    auto second = s.ok("cmd_tabrio_create_named_range", create_args(book.id, "Ventes"));
    EXPECT_EQ(s.error("cmd_tabrio_update_named_range", {{"id", second["id"]}, {"patch", {{"name", "tOTAL"}}}}),
              invalid("name 'tOTAL' already exists in this spreadsheet"));
    // Ranges stored before the rule keep working: only a new name is held to it.
    {
        // SQL sets up "ventes" beside "VENTES", a pair the commands refuse. The table takes it, so
        // the rule is kept by the commands and not by a constraint.
        auto conn = s.conn();
        ASSERT_TRUE(conn.execute("UPDATE tabrio_named_ranges SET name = 'ventes' WHERE name = 'Ventes'"));
        ASSERT_TRUE(conn.execute("INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, name, range_ref, "
                                 "created_at, updated_at) VALUES ('ancien', :thex, :book, 'VENTES', 'A1', 0, 0)",
                                 {{":book", book.id}}));
    }
    // The patch repeats the name the range already has. That is not a new name, so the clash with
    // "ventes" is not raised and the range changes to B2.
    EXPECT_EQ(s.ok("cmd_tabrio_update_named_range",
                   {{"id", "ancien"}, {"patch", {{"name", "VENTES"}, {"range_ref", "B2"}}}})["range_ref"],
              "B2");
    {
        auto conn = s.conn();
        // The old row has to go first: while it is there, renaming the other range to "VENTES"
        // would clash with it.
        ASSERT_TRUE(conn.execute("DELETE FROM tabrio_named_ranges WHERE id = 'ancien'"));
    }
    // Renaming a range to another casing of its own name is allowed.
    EXPECT_EQ(s.ok("cmd_tabrio_update_named_range", {{"id", second["id"]}, {"patch", {{"name", "VENTES"}}}})["name"],
              "VENTES");
}

TEST(TabrioNamedRanges, RacingCreatesOfOneNameInTwoCasingsLeaveOne) {
    SessionFixture s;
    auto book = make_workbook(s);
    for (int round = 0; round < 10; ++round) {
        std::string name = "nom_" + std::to_string(round);
        std::string upper = "NOM_" + std::to_string(round);
        // Each thread writes only its own element, so the array needs no lock. Both are joined
        // before the names they capture by reference go out of scope.
        InvokeOutcome outcomes[2];
        std::thread racers[] = {
            std::thread([&] { outcomes[0] = s.call("cmd_tabrio_create_named_range", create_args(book.id, name)); }),
            std::thread([&] { outcomes[1] = s.call("cmd_tabrio_create_named_range", create_args(book.id, upper)); }),
        };
        for (auto& racer : racers)
            racer.join();
        // Comparing two booleans with "not equal" demands exactly one success; two successes and
        // two failures both fail the test.
        EXPECT_NE(outcomes[0].kind == InvokeOutcome::Kind::Ok, outcomes[1].kind == InvokeOutcome::Kind::Ok);
    }
    // One winner in each of 10 rounds.
    EXPECT_EQ(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}).size(), 10u);
}

TEST(TabrioNamedRanges, UpdateDeleteAndListOrder) {
    SessionFixture s;
    auto book = make_workbook(s);
    // "a1x" and "B9nom" begin like cell addresses but go on with letters after the digits, so they
    // are accepted where "A1" is not.
    for (auto const* name : {"b_nom", "_x", "Zed", "a1x", "B9nom"})
        s.ok("cmd_tabrio_create_named_range", create_args(book.id, name));
    std::vector<std::string> names;
    for (auto const& range : s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}))
        names.push_back(range["name"]);
    // The order is by character code, not alphabetical: capitals come before "_", and "_" before
    // small letters, so "Zed" precedes "a1x".
    EXPECT_EQ(names, (std::vector<std::string>{"B9nom", "Zed", "_x", "a1x", "b_nom"}));

    auto range = s.ok("cmd_tabrio_create_named_range", create_args(book.id, "marge", "C3", {{"description", "d"}}));
    std::string id = range["id"];
    // An empty patch is valid and returns the range. Its updated_at is compared with "at least",
    // since both calls may fall in the same tick of the clock.
    auto same = s.ok("cmd_tabrio_update_named_range", {{"id", id}, {"patch", json::object()}});
    EXPECT_EQ(same["name"], "marge");
    EXPECT_GE(same["updated_at"].get<int64_t>(), range["updated_at"].get<int64_t>());
    // A null name means "leave it", and resolving "marge" further down confirms that. A null
    // description, in the next call, clears the field instead.
    EXPECT_EQ(s.ok("cmd_tabrio_update_named_range",
                   {{"id", id}, {"patch", {{"name", nullptr}, {"range_ref", " D4 "}}}})["range_ref"],
              "D4");
    EXPECT_TRUE(
        s.ok("cmd_tabrio_update_named_range", {{"id", id}, {"patch", {{"description", nullptr}}}})["description"]
            .is_null());
    // "A1:" splits into "A1" and an empty second half, which is the reference quoted in the
    // message.
    EXPECT_EQ(s.error("cmd_tabrio_update_named_range", {{"id", id}, {"patch", {{"range_ref", "A1:"}}}}),
              invalid("range_ref invalid cell ref ''"));
    // An empty patch does not skip the lookup: an unknown id is still refused.
    EXPECT_EQ(s.error("cmd_tabrio_update_named_range", {{"id", "inconnu"}, {"patch", json::object()}}),
              not_found("inconnu"));
    EXPECT_EQ(s.error("cmd_tabrio_update_named_range", {{"id", ""}, {"patch", json::object()}}), invalid("empty id"));
    EXPECT_EQ(s.ok("cmd_tabrio_resolve_named_range", {{"spreadsheetId", book.id}, {"name", "marge"}}), "D4");

    EXPECT_TRUE(s.ok("cmd_tabrio_delete_named_range", {{"id", id}}).is_null());
    // A second delete is an error here, unlike deleting a setting, which can be repeated.
    EXPECT_EQ(s.error("cmd_tabrio_delete_named_range", {{"id", id}}), not_found(id));
    EXPECT_EQ(s.error("cmd_tabrio_delete_named_range", {{"id", ""}}), invalid("empty id"));

    // Another login sees no ranges and resolves none, though "Zed" is still stored; both commands
    // answer empty instead of refusing.
    s.login_as(new_uuid_v7());
    EXPECT_TRUE(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}).empty());
    EXPECT_TRUE(s.ok("cmd_tabrio_resolve_named_range", {{"spreadsheetId", book.id}, {"name", "Zed"}}).is_null());
}
