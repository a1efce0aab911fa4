// Workbook commands through the dispatcher on a real encrypted database: creation with its
// first sheet (atomic), the memo, the opening stamp, the list order, update and the delete
// cascade.
#include "tabrio_factory.h"

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

// Each test builds its own SessionFixture and works on workbooks by command name and JSON
// arguments: s.ok hands back the answer of a command that succeeds, s.error the refusal of one
// that fails. count_where asks the tables directly, so a test can compare what was stored with
// what was answered. Refusals come in two shapes, objects with a kind for rules and session
// faults, and plain strings for arguments that cannot be read. Within a test the order of calls
// matters, because stamps, triggers and logins set by one step decide what the next one sees.
TEST(TabrioSpreadsheets, CreateAnswersTheTrimmedWorkbookAndItsFirstSheet) {
    SessionFixture s;
    auto created = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", " Plan "}}}});
    // The vectors are compared element by element, so a field that is added, dropped or moved in
    // the answer fails here.
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"id", "name", "description", "created_at", "updated_at",
                                                          "last_opened_at", "active_sheet_id"}));
    EXPECT_EQ(created["name"], "Plan");
    // The id is not known in advance, so only its length is checked.
    EXPECT_EQ(created["id"].get<std::string>().size(), 32u);
    // One reading of the clock has to serve both fields: two readings could fall on different
    // ticks.
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    // The keys are present with a null value, not left out. active_sheet_id stays null even though
    // the workbook already has its first sheet.
    for (auto const* key : {"description", "last_opened_at", "active_sheet_id"})
        EXPECT_TRUE(created[key].is_null()) << key;

    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", created["id"]}});
    // An ASSERT, because the lines below index sheets[0].
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(keys_of(sheets[0]),
              (std::vector<std::string>{"id", "spreadsheet_id", "name", "order_index", "row_count", "col_count",
                                        "color_id", "color_hex", "created_at", "updated_at"}));
    EXPECT_EQ(sheets[0]["name"], "Feuille 1");
    EXPECT_EQ(sheets[0]["order_index"], 0);
    EXPECT_EQ(sheets[0]["row_count"], 1000);
    EXPECT_EQ(sheets[0]["col_count"], 26);
    // The sheet shares the workbook's creation time exactly, not just roughly.
    EXPECT_EQ(sheets[0]["created_at"], created["created_at"]);
}

TEST(TabrioSpreadsheets, NameLimitsCountBytesAfterTrimming) {
    SessionFixture s;
    // "é" takes two bytes in UTF-8, so 100 of them make 200 bytes but only 100 characters.
    std::string two_byte_200;
    for (int i = 0; i < 100; ++i)
        two_byte_200 += "é";
    // Exactly 200 bytes still passes: the limit is inclusive.
    EXPECT_EQ(s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", two_byte_200}}}})["name"], two_byte_200);
    // 201 bytes but only 101 characters, so a limit counted in characters would let this name
    // through.
    EXPECT_EQ(s.error("cmd_tabrio_create_spreadsheet", {{"input", {{"name", two_byte_200 + "a"}}}}),
              invalid("name too long (max 200)"));
    // A tab, a no-break space and a space. Trimming that knew only ASCII blanks would leave the
    // no-break space behind and accept the name.
    EXPECT_EQ(s.error("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "\t\u00a0 "}}}}),
              invalid("name must not be empty"));
    // Only the 200-byte name was stored; the two refused calls added no row.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 1);
}

TEST(TabrioSpreadsheets, AFailedFirstSheetLeavesNoWorkbookBehind) {
    SessionFixture s;
    {
        // The block ends the life of conn before the command runs, so the test holds no connection
        // of its own meanwhile.
        auto conn = s.conn();
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
        // open. A workbook row inserted before it disappears only if the command rolls back the
        // whole transaction.
        ASSERT_TRUE(conn.execute("CREATE TRIGGER refuse_sheets BEFORE INSERT ON tabrio_sheets "
                                 "BEGIN SELECT RAISE(ABORT, 'sheet refused'); END"));
    }
    auto refused = s.error("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Orphelin"}}}});
    // The text given to RAISE reaches the caller unchanged as the message.
    EXPECT_EQ(refused, json({{"kind", "DatabaseError"}, {"message", "sheet refused"}}));
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 0);
}

TEST(TabrioSpreadsheets, RequestIdCreatesOnceEvenWhenTheRepeatDiffers) {
    SessionFixture s;
    auto first = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Un"}}}, {"requestId", "abc-1"}});
    auto again = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Deux"}}}, {"requestId", "abc-1"}});
    // The repeat answers with the workbook named "Un": the second input is ignored, not merged or
    // reported as a conflict.
    EXPECT_EQ(again, first);
    // With a dot in the id, the same request sent twice creates two workbooks, so such an id does
    // not hold back a repeat. Together with "Un" that makes the 3 rows counted below.
    for (int i = 0; i < 2; ++i)
        s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Point"}}}, {"requestId", "abc.1"}});
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 3);

    // A failure is not remembered: the same id runs the checks again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.error("cmd_tabrio_create_spreadsheet", {{"input", {{"name", " "}}}, {"requestId", "retry"}}),
                  invalid("name must not be empty"));
}

TEST(TabrioSpreadsheets, ArgumentFaultsAreTheShellsText) {
    SessionFixture s;
    // A missing field is answered with a plain string, unlike an empty name, which gets the
    // invalid object.
    EXPECT_EQ(s.error("cmd_tabrio_create_spreadsheet", {{"input", {{"description", "x"}}}}),
              "invalid args `input` for command `cmd_tabrio_create_spreadsheet`: missing field `name`");
    // No workbook "x" was created, yet the answer is about the type of description: the patch is
    // read before the id is looked up.
    EXPECT_EQ(s.error("cmd_tabrio_update_spreadsheet", {{"id", "x"}, {"patch", {{"description", 5}}}}),
              "invalid args `patch` for command `cmd_tabrio_update_spreadsheet`: invalid type: integer `5`, "
              "expected a string");
    // Ending the session changes the answer of a command that needs no arguments; the error then
    // holds a kind and no message.
    s.logout();
    EXPECT_EQ(s.error("cmd_tabrio_list_spreadsheets"), json({{"kind", "SessionRequired"}}));
}

TEST(TabrioSpreadsheets, GetStampsTheOpeningAndListOrdersByUpdate) {
    SessionFixture s;
    auto older = make_workbook(s, "Ancien");
    // Keeps the two workbooks' stamps apart. If both fell on the same millisecond, updated_at
    // could not decide their order.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    auto newer = make_workbook(s, "Récent");
    // The older workbook gets a sheet after the newer one exists, and must still come second in
    // the list below.
    add_sheet(s, older.id, "Deuxième");

    // An empty id is an error, while an unknown one is a successful call with a null answer, so
    // callers have to handle both.
    EXPECT_EQ(s.error("cmd_tabrio_get_spreadsheet", {{"id", ""}}), invalid("empty id"));
    EXPECT_TRUE(s.ok("cmd_tabrio_get_spreadsheet", {{"id", "inconnu"}}).is_null());

    // This read also writes: last_opened_at is null after creation and is set by the call.
    auto opened = s.ok("cmd_tabrio_get_spreadsheet", {{"id", older.id}});
    EXPECT_EQ(keys_of(opened), (std::vector<std::string>{"spreadsheet", "sheets"}));
    EXPECT_EQ(opened["sheets"].size(), 2u);
    EXPECT_EQ(opened["sheets"][1]["name"], "Deuxième");
    auto stamp = opened["spreadsheet"]["last_opened_at"];
    // An ASSERT, because get<int64_t>() throws if the stamp is still null.
    ASSERT_TRUE(stamp.is_number_integer());
    // The answer must carry the value just stored, not the row as it was before the stamp.
    EXPECT_EQ(count_where(s, "SELECT last_opened_at FROM tabrio_spreadsheets WHERE id = '" + older.id + "'"),
              stamp.get<int64_t>());

    // Opening moves nothing in the list: only updated_at orders it.
    auto list = s.ok("cmd_tabrio_list_spreadsheets");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], newer.id);
    EXPECT_EQ(list[1]["last_opened_at"], stamp);
}

TEST(TabrioSpreadsheets, UpdateMergesNameAndDescription) {
    SessionFixture s;
    auto created = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Budget"}, {"description", "2026"}}}});
    std::string id = created["id"];

    // A missing name and a null name both mean "keep". The whole answer is compared, updated_at
    // included, so a patch that changes nothing must not refresh the stamp.
    for (json patch : {json::object(), json({{"name", nullptr}})})
        EXPECT_EQ(s.ok("cmd_tabrio_update_spreadsheet", {{"id", id}, {"patch", patch}}), created);

    // Without this pause the rename could get the same millisecond as the creation, and the strict
    // comparison below would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The new name is trimmed as at creation, and the description, absent from the patch, keeps
    // its value.
    auto renamed = s.ok("cmd_tabrio_update_spreadsheet", {{"id", id}, {"patch", {{"name", "  Budget 2027 "}}}});
    EXPECT_EQ(renamed["name"], "Budget 2027");
    EXPECT_EQ(renamed["description"], "2026");
    EXPECT_GT(renamed["updated_at"].get<int64_t>(), created["updated_at"].get<int64_t>());

    // An empty description is stored as empty text and stays distinct from null.
    EXPECT_EQ(s.ok("cmd_tabrio_update_spreadsheet", {{"id", id}, {"patch", {{"description", ""}}}})["description"], "");
    // For the description an explicit null clears the field, while leaving the key out keeps it. A
    // null name, in contrast, keeps the name.
    EXPECT_TRUE(
        s.ok("cmd_tabrio_update_spreadsheet", {{"id", id}, {"patch", {{"description", nullptr}}}})["description"]
            .is_null());

    // The name is checked before the workbook is looked up: with both faults present, the answer
    // is about the name.
    EXPECT_EQ(s.error("cmd_tabrio_update_spreadsheet", {{"id", "inconnu"}, {"patch", {{"name", " "}}}}),
              invalid("name must not be empty"));
    // The empty patch has nothing to refuse, so the lookup is reached and reports the unknown id.
    EXPECT_EQ(s.error("cmd_tabrio_update_spreadsheet", {{"id", "inconnu"}, {"patch", json::object()}}),
              not_found("inconnu"));
    EXPECT_EQ(s.error("cmd_tabrio_update_spreadsheet", {{"id", ""}, {"patch", json::object()}}), invalid("empty id"));
}

TEST(TabrioSpreadsheets, DeleteTakesEverythingTheWorkbookHolds) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto other = make_workbook(s, "Autre");
    // From here on each table that hangs on the workbook or its sheet gets a row, so the zeros
    // expected below mean that something was really removed.
    put_cells(s, book.first_sheet, {{0, 0, "1"}});
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", {{"sheet_id", book.first_sheet}, {"row", 0}, {"col", 0}, {"font_weight", "bold"}}}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet}, {"key", "merges"}, {"valueJson", "[]"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", book.id}, {"key", "python_script"}, {"valueJson", "\"\""}});
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"name", "total"}, {"range_ref", "A1"}}}});
    // A cell in the other workbook shows up a delete that reaches too far: tabrio_cells must end
    // at 1, not 0.
    put_cells(s, other.first_sheet, {{0, 0, "reste"}});

    EXPECT_TRUE(s.ok("cmd_tabrio_delete_spreadsheet", {{"id", book.id}}).is_null());
    // What is left belongs to the other workbook.
    std::pair<char const*, int64_t> const remaining[] = {
        {"tabrio_spreadsheets", 1},  {"tabrio_sheets", 1},         {"tabrio_cells", 1},
        {"tabrio_cell_metadata", 0}, {"tabrio_sheet_settings", 0}, {"tabrio_spreadsheet_settings", 0},
        {"tabrio_named_ranges", 0}};
    // The counts cover whole tables without a filter, so rows left behind without a parent would
    // be seen too.
    for (auto const& [table, rows] : remaining)
        EXPECT_EQ(count_where(s, std::string("SELECT COUNT(*) FROM ") + table), rows) << table;
    // Deleting twice is an error, not a silent success.
    EXPECT_EQ(s.error("cmd_tabrio_delete_spreadsheet", {{"id", book.id}}), not_found(book.id));
}

TEST(TabrioSpreadsheets, AnotherTenantsWorkbookDoesNotExist) {
    SessionFixture s;
    auto book = make_workbook(s);
    // From here the commands run under a newly made id, while book.id still names a workbook
    // created before the switch.
    s.login_as(new_uuid_v7());
    EXPECT_TRUE(s.ok("cmd_tabrio_list_spreadsheets").empty());
    // Reading gives null, and the changes below give not_found, the same answers as for an id that
    // was never created. The caller cannot tell the two cases apart.
    EXPECT_TRUE(s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}}).is_null());
    EXPECT_EQ(s.error("cmd_tabrio_update_spreadsheet", {{"id", book.id}, {"patch", {{"name", "x"}}}}),
              not_found(book.id));
    EXPECT_EQ(s.error("cmd_tabrio_delete_spreadsheet", {{"id", book.id}}), not_found(book.id));
    // Here the message names the kind of parent that was not found, since the command creates a
    // sheet, not a workbook.
    EXPECT_EQ(s.error("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "x"}}),
              not_found("spreadsheet " + book.id));
}

TEST(TabrioSpreadsheets, EveryCommandIsWiredAndNeedsASession) {
    SessionFixture s;
    // The smallest cell and metadata objects, reused in the table below.
    json cell = {{"row", 0}, {"col", 0}};
    json metadata = {{"sheet_id", "f"}, {"row", 0}, {"col", 0}};
    // The arguments are complete and of the right types, so that no argument fault can take the
    // place of the session error. The ids name nothing, which must not matter, because the session
    // is asked for before anything is looked up. The table is written by hand: a new command is
    // covered only once it gets its own entry.
    std::pair<char const*, json> const calls[] = {
        {"cmd_tabrio_create_spreadsheet", {{"input", {{"name", "x"}}}}},
        {"cmd_tabrio_list_spreadsheets", json::object()},
        {"cmd_tabrio_get_spreadsheet", {{"id", "w"}}},
        {"cmd_tabrio_update_spreadsheet", {{"id", "w"}, {"patch", json::object()}}},
        {"cmd_tabrio_delete_spreadsheet", {{"id", "w"}}},
        {"cmd_tabrio_create_sheet", {{"spreadsheetId", "w"}, {"name", "x"}}},
        {"cmd_tabrio_list_sheets", {{"spreadsheetId", "w"}}},
        {"cmd_tabrio_rename_sheet", {{"sheetId", "f"}, {"newName", "x"}}},
        {"cmd_tabrio_delete_sheet", {{"sheetId", "f"}}},
        {"cmd_tabrio_reorder_sheets", {{"spreadsheetId", "w"}, {"orderedSheetIds", {"f"}}}},
        {"cmd_tabrio_set_sheet_color", {{"sheetId", "f"}}},
        {"cmd_tabrio_set_sheet_color_hex", {{"sheetId", "f"}}},
        {"cmd_tabrio_set_active_sheet", {{"spreadsheetId", "w"}, {"sheetId", "f"}}},
        {"cmd_tabrio_set_cell", {{"sheetId", "f"}, {"input", cell}}},
        {"cmd_tabrio_set_cells_batch", {{"sheetId", "f"}, {"cells", {cell}}}},
        {"cmd_tabrio_delete_cell", {{"sheetId", "f"}, {"row", 0}, {"col", 0}}},
        {"cmd_tabrio_list_cells", {{"sheetId", "f"}}},
        {"cmd_tabrio_get_cell_metadata", {{"sheetId", "f"}}},
        {"cmd_tabrio_set_cell_metadata", {{"metadata", metadata}}},
        {"cmd_tabrio_get_sheet_settings", {{"sheetId", "f"}}},
        {"cmd_tabrio_set_sheet_setting", {{"sheetId", "f"}, {"key", "k"}, {"valueJson", "1"}}},
        {"cmd_tabrio_delete_sheet_setting", {{"sheetId", "f"}, {"key", "k"}}},
        {"cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", "w"}}},
        {"cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", "w"}, {"key", "k"}, {"valueJson", "1"}}},
        {"cmd_tabrio_delete_spreadsheet_setting", {{"spreadsheetId", "w"}, {"key", "k"}}},
        {"cmd_tabrio_set_sheet_dimensions", {{"sheetId", "f"}, {"rowCount", 1}, {"colCount", 1}}},
        {"cmd_tabrio_apply_structural_change",
         {{"input", {{"sheet_id", "f"}, {"axis", "row"}, {"mode", "insert"}, {"index", 0}, {"count", 1}}}}},
        {"cmd_tabrio_create_named_range", {{"input", {{"spreadsheet_id", "w"}, {"name", "n"}, {"range_ref", "A1"}}}}},
        {"cmd_tabrio_list_named_ranges", {{"spreadsheetId", "w"}}},
        {"cmd_tabrio_update_named_range", {{"id", "n"}, {"patch", json::object()}}},
        {"cmd_tabrio_delete_named_range", {{"id", "n"}}},
        {"cmd_tabrio_resolve_named_range", {{"spreadsheetId", "w"}, {"name", "n"}}},
    };
    // The fixture starts with a session, as the other tests show by using it at once, so it has to
    // be closed first.
    s.logout();
    for (auto const& [command, args] : calls)
        EXPECT_EQ(s.error(command, args), json({{"kind", "SessionRequired"}})) << command;
}
