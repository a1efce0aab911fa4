// Sheet commands through the dispatcher: positions, names, the last-sheet rule (also under
// concurrent deletes), reordering, colours and the active sheet.
#include "tabrio_factory.h"

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

// Positions are plain numbers that may be negative or leave gaps, and names need not be unique.
// The list ends up as -3, the workbook's first sheet, 5 and 6.
TEST(TabrioSheets, CreatePlacesTheSheetAfterTheGreatestPositionUnlessGivenOne) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto before = s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}})["spreadsheet"];
    s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "b"}, {"orderIndex", 5}});
    // The new position is the greatest one plus one, 5 + 1 = 6, not the number of sheets, which
    // would give 2.
    auto added = s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "  Budget  "}});
    EXPECT_EQ(added["order_index"], 6);
    EXPECT_EQ(added["name"], "Budget");
    EXPECT_TRUE(added["color_id"].is_null());
    EXPECT_TRUE(added["color_hex"].is_null());
    EXPECT_EQ(added["created_at"], added["updated_at"]);
    auto first = s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "Budget"}, {"orderIndex", -3}});

    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}});
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0], first);
    EXPECT_EQ(sheets[3], added);
    // The workbook row is untouched.
    auto after = s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}})["spreadsheet"];
    EXPECT_EQ(after["updated_at"], before["updated_at"]);
    EXPECT_TRUE(after["active_sheet_id"].is_null());
    // An unknown workbook gives an empty list, not an error.
    EXPECT_TRUE(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", "inconnu"}}).empty());
}

TEST(TabrioSheets, NameRuleAndMissingWorkbook) {
    SessionFixture s;
    auto book = make_workbook(s);
    struct Case {
        std::string name;
        json answer;
    };
    // A null answer marks a name that must be accepted. 100 characters pass and 101 fail; a space,
    // a tab and U+3000 together trim to nothing.
    Case const cases[] = {
        {std::string(100, 'x'), nullptr},
        {std::string(101, 'x'), invalid("sheet name too long (max 100)")},
        {" \t\u3000", invalid("sheet name must not be empty")},
    };
    for (auto const& c : cases) {
        auto outcome = s.call("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", c.name}});
        if (c.answer.is_null())
            EXPECT_EQ(outcome.kind, InvokeOutcome::Kind::Ok) << c.name;
        else
            EXPECT_EQ(s.error("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", c.name}}), c.answer);
    }
    EXPECT_EQ(s.error("cmd_tabrio_create_sheet", {{"spreadsheetId", ""}, {"name", "x"}}), not_found("spreadsheet "));
    // orderIndex must be an integer: 1.5 is neither rounded nor cut. The expected answer is a
    // plain string naming the argument and the command, not a value built by invalid.
    EXPECT_EQ(s.error("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "x"}, {"orderIndex", 1.5}}),
              "invalid args `orderIndex` for command `cmd_tabrio_create_sheet`: invalid type: floating point `1.5`, "
              "expected i64");
    EXPECT_EQ(s.error("cmd_tabrio_rename_sheet", {{"sheetId", "inconnu"}, {"newName", "x"}}), not_found("inconnu"));
    EXPECT_EQ(s.ok("cmd_tabrio_rename_sheet", {{"sheetId", book.first_sheet}, {"newName", " Ventes "}})["name"],
              "Ventes");
}

TEST(TabrioSheets, CreateSheetWithARequestIdIsRemembered) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto first = s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "a"}, {"requestId", "k1"}});
    // The repeated request id decides alone: another name and another workbook still give back the
    // first sheet, and nothing is created.
    auto again = s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", "autre"}, {"name", "b"}, {"requestId", "k1"}});
    EXPECT_EQ(again, first);
    // A 65-character id is accepted but not remembered, so both calls create. The total is the
    // first sheet, 'a' and two named 'c', four in all.
    s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "c"}, {"requestId", std::string(65, 'k')}});
    s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", book.id}, {"name", "c"}, {"requestId", std::string(65, 'k')}});
    EXPECT_EQ(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}}).size(), 4u);
}

TEST(TabrioSheets, DeleteKeepsTheLastSheetAndClearsTheActiveOne) {
    SessionFixture s;
    auto book = make_workbook(s);
    // A workbook must keep one sheet, so its only sheet is refused until add_sheet gives it a
    // second.
    EXPECT_EQ(s.error("cmd_tabrio_delete_sheet", {{"sheetId", book.first_sheet}}),
              invalid("cannot delete the last sheet of a spreadsheet"));
    auto second = add_sheet(s, book.id);
    put_cells(s, second, {{0, 0, "x"}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", second}, {"key", "merges"}, {"valueJson", "[]"}});
    // This range is tied to the sheet and goes with it. The next one has no sheet_id, belongs to
    // the workbook alone and must survive.
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"sheet_id", second}, {"name", "local"}, {"range_ref", "A1"}}}});
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"name", "global"}, {"range_ref", "A1"}}}});
    s.ok("cmd_tabrio_set_active_sheet", {{"spreadsheetId", book.id}, {"sheetId", second}});

    EXPECT_TRUE(s.ok("cmd_tabrio_delete_sheet", {{"sheetId", second}}).is_null());
    auto opened = s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}});
    EXPECT_TRUE(opened["spreadsheet"]["active_sheet_id"].is_null());
    EXPECT_EQ(opened["sheets"].size(), 1u);
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_cells"), 0);
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_sheet_settings"), 0);
    EXPECT_EQ(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}).size(), 1u);
    // A single sheet is left by now, yet the missing id is what gets reported, not the last-sheet
    // rule.
    EXPECT_EQ(s.error("cmd_tabrio_delete_sheet", {{"sheetId", second}}), not_found(second));
}

TEST(TabrioSheets, ConcurrentDeletesNeverRemoveBothSheets) {
    SessionFixture s;
    for (int round = 0; round < 10; ++round) {
        auto book = make_workbook(s);
        auto second = add_sheet(s, book.id);
        // Each thread writes its own slot, so the array needs no lock, but it may be read only
        // after both joins.
        InvokeOutcome outcomes[2];
        std::thread racers[] = {
            std::thread([&] {
                outcomes[0] = s.call("cmd_tabrio_delete_sheet", {{"sheetId", book.first_sheet}});
            }),
            std::thread([&] {
                outcomes[1] = s.call("cmd_tabrio_delete_sheet", {{"sheetId", second}});
            }),
        };
        for (auto& racer : racers)
            racer.join();
        // Either delete alone is legal. Both would pass if each counted two sheets before the
        // other removed one, so the count and the removal must act as one step.
        EXPECT_EQ(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}}).size(), 1u);
        int refused = 0;
        for (auto const& outcome : outcomes)
            if (outcome.kind != InvokeOutcome::Kind::Ok) {
                ++refused;
                // The loser must get the ordinary refusal, not an error about locking or a missing
                // sheet.
                EXPECT_EQ(outcome.value, invalid("cannot delete the last sheet of a spreadsheet"));
            }
        EXPECT_EQ(refused, 1);
    }
}

TEST(TabrioSheets, ReorderChecksEveryIdBeforeWriting) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto b = add_sheet(s, book.id, "b");
    auto c = add_sheet(s, book.id, "c");
    auto other = make_workbook(s, "Autre");

    // The foreign sheet comes last, after two good ids, so a command that wrote as it checked
    // would already have moved c and b.
    EXPECT_EQ(s.error("cmd_tabrio_reorder_sheets",
                      {{"spreadsheetId", book.id}, {"orderedSheetIds", {c, b, other.first_sheet}}}),
              invalid("sheet " + other.first_sheet + " does not belong to spreadsheet " + book.id));
    EXPECT_EQ(s.error("cmd_tabrio_reorder_sheets", {{"spreadsheetId", book.id}, {"orderedSheetIds", {c, "inconnu"}}}),
              not_found("inconnu"));
    EXPECT_EQ(s.error("cmd_tabrio_reorder_sheets", {{"spreadsheetId", book.id}, {"orderedSheetIds", json::array()}}),
              invalid("empty ordered list"));
    // c still stands at index 2, which shows that none of the three refused calls moved it.
    auto unchanged = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}});
    EXPECT_EQ(unchanged[2]["id"], c);

    // A partial list is allowed. Each listed sheet takes its place in the list as its position: b
    // gets 0 and the first sheet 1.
    EXPECT_TRUE(
        s.ok("cmd_tabrio_reorder_sheets", {{"spreadsheetId", book.id}, {"orderedSheetIds", {b, book.first_sheet}}})
            .is_null());
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}});
    std::map<std::string, int64_t> position;
    for (auto const& sheet : sheets)
        position[sheet["id"]] = sheet["order_index"];
    EXPECT_EQ(position[b], 0);
    EXPECT_EQ(position[book.first_sheet], 1);
    EXPECT_EQ(position[c], 2); // not listed: keeps its place

    // A repeated id is accepted and its later place wins: b is given 0, then 1.
    s.ok("cmd_tabrio_reorder_sheets", {{"spreadsheetId", book.id}, {"orderedSheetIds", {b, b}}});
    // Renaming b to its present name serves to read the row back.
    EXPECT_EQ(s.ok("cmd_tabrio_rename_sheet", {{"sheetId", b}, {"newName", "b"}})["order_index"], 1);
}

TEST(TabrioSheets, TabColoursAreIndependentAndChecked) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto sheet = book.first_sheet;
    for (int bad : {0, 9})
        EXPECT_EQ(s.error("cmd_tabrio_set_sheet_color", {{"sheetId", sheet}, {"colorId", bad}}),
                  invalid("color_id must be in 1..=8 (got " + std::to_string(bad) + ")"));
    s.ok("cmd_tabrio_set_sheet_color", {{"sheetId", sheet}, {"colorId", 1}});
    auto both = s.ok("cmd_tabrio_set_sheet_color_hex", {{"sheetId", sheet}, {"colorHex", "#A1b2C3"}});
    EXPECT_EQ(both["color_id"], 1);
    EXPECT_EQ(both["color_hex"], "#A1b2C3");
    // An explicit null clears color_id and leaves color_hex as it was; setting one field does not
    // overwrite the other.
    auto cleared = s.ok("cmd_tabrio_set_sheet_color", {{"sheetId", sheet}, {"colorId", nullptr}});
    EXPECT_TRUE(cleared["color_id"].is_null());
    EXPECT_EQ(cleared["color_hex"], "#A1b2C3");
    for (std::string bad : {"#abc", "a1b2c3", " #a1b2c3"})
        EXPECT_EQ(s.error("cmd_tabrio_set_sheet_color_hex", {{"sheetId", sheet}, {"colorHex", bad}}),
                  invalid("color_hex must match ^#[0-9a-fA-F]{6}$ (got " + bad + ")"));
    // Leaving out colorHex clears it, just as null does for colorId.
    EXPECT_TRUE(s.ok("cmd_tabrio_set_sheet_color_hex", {{"sheetId", sheet}})["color_hex"].is_null());
    // The colour is valid here, so the answer concerns the sheet alone: an empty id counts as not
    // found.
    EXPECT_EQ(s.error("cmd_tabrio_set_sheet_color", {{"sheetId", ""}, {"colorId", 8}}), not_found(""));
}

TEST(TabrioSheets, ActiveSheetMustBelongToTheWorkbook) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto other = make_workbook(s, "Autre");
    auto before = s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}})["spreadsheet"];
    // A sheet of another workbook and a sheet that does not exist get different answers, so
    // callers can tell a wrong owner from a wrong id.
    EXPECT_EQ(s.error("cmd_tabrio_set_active_sheet", {{"spreadsheetId", book.id}, {"sheetId", other.first_sheet}}),
              invalid("sheet " + other.first_sheet + " does not belong to spreadsheet " + book.id));
    EXPECT_EQ(s.error("cmd_tabrio_set_active_sheet", {{"spreadsheetId", book.id}, {"sheetId", "inconnu"}}),
              not_found("inconnu"));
    s.ok("cmd_tabrio_set_active_sheet", {{"spreadsheetId", book.id}, {"sheetId", book.first_sheet}});
    auto after = s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}})["spreadsheet"];
    EXPECT_EQ(after["active_sheet_id"], book.first_sheet);
    // Choosing the active sheet does not count as an edit of the workbook: updated_at stays.
    EXPECT_EQ(after["updated_at"], before["updated_at"]);
}

TEST(TabrioSheets, DimensionsAreCheckedAndNeverTouchCells) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Cells count from 0, so this one sits in the 1000th row and 26th column, outside the 1 by 1
    // sheet set below.
    put_cells(s, book.first_sheet, {{999, 25, "coin"}});
    struct Case {
        int64_t rows, cols;
        json answer;
    };
    // With both counts at 0 the row text comes back, so a bad row count is reported before a bad
    // column count.
    Case const cases[] = {
        {1048577, 26, invalid("row_count must be in 1..=1048576 (got 1048577)")},
        {0, 0, invalid("row_count must be in 1..=1048576 (got 0)")},
        {-1, 26, invalid("row_count must be in 1..=1048576 (got -1)")},
        {10, 0, invalid("col_count must be in 1..=16384 (got 0)")},
        {10, 16385, invalid("col_count must be in 1..=16384 (got 16385)")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_set_sheet_dimensions",
                          {{"sheetId", book.first_sheet}, {"rowCount", c.rows}, {"colCount", c.cols}}),
                  c.answer);
    auto small =
        s.ok("cmd_tabrio_set_sheet_dimensions", {{"sheetId", book.first_sheet}, {"rowCount", 1}, {"colCount", 1}});
    EXPECT_EQ(small["row_count"], 1);
    // The cell now lies outside the sheet and is still returned: shrinking deletes no data.
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 1u);
    auto large = s.ok("cmd_tabrio_set_sheet_dimensions",
                      {{"sheetId", book.first_sheet}, {"rowCount", 1048576}, {"colCount", 16384}});
    EXPECT_EQ(large["col_count"], 16384);
    EXPECT_EQ(s.error("cmd_tabrio_set_sheet_dimensions", {{"sheetId", "inconnu"}, {"rowCount", 1}, {"colCount", 1}}),
              not_found("sheet inconnu"));
    // An empty id is refused as invalid, while an unknown one is not found, here with the word
    // 'sheet' before it.
    EXPECT_EQ(s.error("cmd_tabrio_set_sheet_dimensions", {{"sheetId", ""}, {"rowCount", 1}, {"colCount", 1}}),
              invalid("empty sheet_id"));
}
