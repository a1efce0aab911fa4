// Inserting and deleting rows and columns through the dispatcher: what moves, what the
// delete hands back, the sheet's counts, the limit, the writes sent with the change, and
// that a refused change leaves every table as it was.
#include "tabrio_factory.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

using Cells = std::vector<std::tuple<int64_t, int64_t, std::string>>;

// change() builds the arguments of cmd_tabrio_apply_structural_change; extra is laid over the base
// fields, so it can add cell_writes or metadata_writes, or replace a field such as count. The
// tests place cells with put_cells, send a change and read the result back with cells_of and the
// list commands. An insert shifts what lies at or behind the index by count; a delete hands back
// the band it removes and closes the gap. The writes sent along are applied after the shift, so
// their coordinates are those of the sheet as it will be.
json change(std::string const& sheet, char const* axis, char const* mode, int64_t index, int64_t count,
            json extra = json::object()) {
    json input = {{"sheet_id", sheet}, {"axis", axis}, {"mode", mode}, {"index", index}, {"count", count}};
    input.update(extra);
    return {{"input", input}};
}

} // namespace

TEST(TabrioStructuralChange, InsertingRowsMovesWhatLiesAtOrBehindTheIndex) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Rows just before, exactly on and behind the insertion index 5.
    put_cells(s, book.first_sheet, {{4, 0, "quatre"}, {5, 0, "cinq"}, {9, 2, "neuf"}});
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", {{"sheet_id", book.first_sheet}, {"row", 9}, {"col", 2}, {"text_align", "right"}}}});
    // Taken before the change, so that the creation time of the cell at index 1, "cinq", can be
    // compared once it has moved.
    auto before = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});

    // Three rows at index 5: row 4 stays, 5 becomes 8 and 9 becomes 12, while the count goes from
    // 1000 to 1003.
    auto result = s.ok("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "insert", 5, 3));
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"deleted_cells", "deleted_metadata", "sheet"}));
    EXPECT_TRUE(result["deleted_cells"].empty());
    EXPECT_EQ(result["sheet"]["row_count"], 1003);
    EXPECT_EQ(result["sheet"]["col_count"], 26);
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{4, 0, "quatre"}, {8, 0, "cinq"}, {12, 2, "neuf"}}));
    auto after = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});
    EXPECT_EQ(after[1]["created_at"], before[1]["created_at"]); // moved rows keep their times
    // Formatting is stored apart from the cells and has to make the same move, 9 + 3 = 12.
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", book.first_sheet}})[0]["row"], 12);
}

TEST(TabrioStructuralChange, DeletingColumnsHandsBackTheBandAndUndoRestoresIt) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Deleting columns 1 and 2 leaves "a" before the band and moves "f" from column 5 to 3. "c" is
    // given before "c0" on purpose: the band has to come back sorted, not in the order of writing.
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {0, 1, "b"}, {1, 2, "c"}, {0, 2, "c0"}, {3, 5, "f"}});
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", {{"sheet_id", book.first_sheet}, {"row", 0}, {"col", 1}, {"font_style", "italic"}}}});

    auto result = s.ok("cmd_tabrio_apply_structural_change", change(book.first_sheet, "col", "delete", 1, 2));
    std::vector<std::tuple<int64_t, int64_t>> band;
    for (auto const& cell : result["deleted_cells"])
        band.emplace_back(cell["row"], cell["col"]);
    // Sorted by row first, then by column, even though the change runs along columns.
    EXPECT_EQ(band, (std::vector<std::tuple<int64_t, int64_t>>{{0, 1}, {0, 2}, {1, 2}}));
    ASSERT_EQ(result["deleted_metadata"].size(), 1u);
    EXPECT_EQ(result["deleted_metadata"][0]["font_style"], "italic");
    EXPECT_EQ(result["sheet"]["col_count"], 24);
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{0, 0, "a"}, {3, 3, "f"}}));
    // The only format lay at column 1, inside the band, so it goes with the cells.
    EXPECT_TRUE(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", book.first_sheet}}).empty());

    // The inverse insert with the band as its writes brings everything back.
    json cell_writes = json::array();
    // The cells are rebuilt field by field for the way back. deleted_metadata is passed on below
    // as it came, so its entries must also be valid as metadata writes.
    for (auto const& cell : result["deleted_cells"])
        cell_writes.push_back({{"sheet_id", cell["sheet_id"]},
                               {"row", cell["row"]},
                               {"col", cell["col"]},
                               {"value", cell["value"]},
                               {"data_type", cell["data_type"]}});
    // The insert first takes "f" from column 3 back to 5, which frees columns 1 and 2 for the
    // returned cells.
    s.ok("cmd_tabrio_apply_structural_change",
         change(book.first_sheet, "col", "insert", 1, 2,
                {{"cell_writes", cell_writes}, {"metadata_writes", result["deleted_metadata"]}}));
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{0, 0, "a"}, {0, 1, "b"}, {0, 2, "c0"}, {1, 2, "c"}, {3, 5, "f"}}));
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", book.first_sheet}}).size(), 1u);
}

TEST(TabrioStructuralChange, CountsFollowTheChange) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto sheet = book.first_sheet;
    // rows_after is also the starting count of the next case, so adding or moving a case changes
    // the ones behind it. An insert adds to the larger of count and index: max(1000, 2000) + 5 =
    // 2005. The full delete would leave 0 and is lifted to 1, and 1 + 1048576 is cut back to
    // 1048576.
    struct Case {
        char const* mode;
        int64_t index, count;
        int64_t rows_after;
    };
    // Applied one after the other on the same sheet of 1,000 rows.
    Case const cases[] = {
        {"insert", 2000, 5, 2005}, // past the count: the count reaches the band's end
        {"delete", 0, 2005, 1},    // everything: never below one row
        {"delete", 10, 5, 1},      // wholly past the count: unchanged
        {"insert", 0, 1048576, 1048576},
        {"insert", 100, 10, 1048576}, // capped at the limit
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.ok("cmd_tabrio_apply_structural_change",
                       change(sheet, "row", c.mode, c.index, c.count))["sheet"]["row_count"],
                  c.rows_after)
            << c.mode << " " << c.index << " " << c.count;
}

TEST(TabrioStructuralChange, InsertRefusedOnlyWhenDataWouldPassTheLimit) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Row indexes end at 1048575, so "fin" has room to move by 5 rows and no more.
    put_cells(s, book.first_sheet, {{100, 0, "début"}, {1048570, 0, "fin"}});
    // The index is the row of "fin" itself, so it has to move: 1048570 + 6 = 1048576, one past the
    // last row.
    EXPECT_EQ(s.error("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "insert", 1048570, 6)),
              invalid("insertion would push existing data beyond the sheet limit (1048576)"));
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{100, 0, "début"}, {1048570, 0, "fin"}}));
    // One row fewer fits: 1048570 + 5 = 1048575, the last valid row. "début" at row 100 lies
    // before the index and stays.
    s.ok("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "insert", 200, 5));
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{100, 0, "début"}, {1048575, 0, "fin"}}));
    // Data wholly before the insertion point never blocks: all of it lies in column 0.
    auto wide = s.ok("cmd_tabrio_apply_structural_change", change(book.first_sheet, "col", "insert", 1, 16384));
    // 26 + 16384 would be 16410, so the count is capped at the column limit. The insert passes
    // only because column 0, before the index, holds all the data.
    EXPECT_EQ(wide["sheet"]["col_count"], 16384);
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{100, 0, "début"}, {1048575, 0, "fin"}}));
}

TEST(TabrioStructuralChange, InputChecksBeforeAnySql) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto sheet = book.first_sheet;
    // Each of these objects has a single fault and is otherwise valid, so the answer can only be
    // about that fault. Row 1048576 is the first one outside the sheet.
    json too_far = {{"cell_writes", {{{"sheet_id", sheet}, {"row", 1048576}, {"col", 0}, {"value", "x"}}}}};
    // The type names are case-sensitive: "Text" is refused although "text" is allowed.
    json bad_type = {{"cell_writes", {{{"sheet_id", sheet}, {"row", 0}, {"col", 0}, {"data_type", "Text"}}}}};
    // The format write has the same bounds as a cell write; column 16384 is the first one outside.
    json bad_format = {{"metadata_writes", {{{"sheet_id", sheet}, {"row", 0}, {"col", 16384}}}}};
    // One above the allowed range of 1 to 8.
    json bad_colour = {{"metadata_writes", {{{"sheet_id", sheet}, {"row", 0}, {"col", 0}, {"bg_color_id", 9}}}}};
    struct Case {
        json args;
        json answer;
    };
    // The limits depend on the axis: a count of 16385 is refused for columns but would be in range
    // for rows. The count may equal the limit, while the index must stay below it. In the last
    // case extra replaces the count, and 1.0 is refused although it is a whole number. An argument
    // of the wrong form gets a plain string, a value out of range the invalid object.
    Case const cases[] = {
        {change("", "row", "insert", 0, 1), invalid("empty sheet_id")},
        {change(sheet, "row", "insert", 0, 0), invalid("count must be in 1..=1048576 (got 0)")},
        {change(sheet, "col", "delete", 0, 16385), invalid("count must be in 1..=16384 (got 16385)")},
        {change(sheet, "row", "insert", -1, 1), invalid("index must be in 0..1048576 (got -1)")},
        {change(sheet, "col", "insert", 16384, 1), invalid("index must be in 0..16384 (got 16384)")},
        {change(sheet, "row", "insert", 0, 1, too_far),
         invalid("cell (1048576,0) out of bounds (rows 0..1048576, cols 0..16384)")},
        {change(sheet, "row", "insert", 0, 1, bad_type),
         invalid("invalid data_type 'Text' (allowed: text, number, date, boolean, formula)")},
        {change(sheet, "row", "insert", 0, 1, bad_format),
         invalid("cell (0,16384) out of bounds (rows 0..1048576, cols 0..16384)")},
        {change(sheet, "row", "insert", 0, 1, bad_colour), invalid("bg_color_id must be in 1..=8 (got 9)")},
        {change("inconnu", "row", "insert", 0, 1), not_found("sheet inconnu")},
        {change(sheet, "line", "insert", 0, 1),
         "invalid args `input` for command `cmd_tabrio_apply_structural_change`: unknown variant `line`, expected "
         "`row` or `col`"},
        {change(sheet, "row", "insert", 0, 1, {{"count", 1.0}}),
         "invalid args `input` for command `cmd_tabrio_apply_structural_change`: invalid type: floating point `1.0`, "
         "expected i64"},
    };
    // Printing the arguments tells which case failed, as they all go through this one line.
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_apply_structural_change", c.args), c.answer) << c.args.dump();
}

TEST(TabrioStructuralChange, WritesGoToTheirSheetsAfterTheMove) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto other = add_sheet(s, book.id, "Autre");
    put_cells(s, book.first_sheet, {{0, 0, "=A2"}, {1, 0, "2"}});
    put_cells(s, other, {{0, 0, "=Feuille1!A2"}, {5, 0, "reste"}});
    // Gives the cell a type other than the default, so that the test can see whether the type
    // survives both the move and the new value.
    s.ok("cmd_tabrio_set_cell",
         {{"sheetId", book.first_sheet}, {"input", {{"row", 3}, {"col", 0}, {"value", "n"}, {"data_type", "number"}}}});
    // Inserting one row at index 1 takes "2" from row 1 to 2 and the number cell from row 3 to 4,
    // where the write of "m" then meets it. " =A3 " has blanks to trim, the value at row 7 is
    // nothing but blanks, and (9,9) on the other sheet is written twice.
    json writes = {{"cell_writes",
                    {{{"sheet_id", book.first_sheet}, {"row", 0}, {"col", 0}, {"value", " =A3 "}},
                     {{"sheet_id", other}, {"row", 0}, {"col", 0}, {"value", "=Feuille1!A3"}, {"data_type", "formula"}},
                     {{"sheet_id", book.first_sheet}, {"row", 4}, {"col", 0}, {"value", "m"}},
                     {{"sheet_id", book.first_sheet}, {"row", 7}, {"col", 0}, {"value", "   "}},
                     {{"sheet_id", other}, {"row", 9}, {"col", 9}, {"value", "premier"}},
                     {{"sheet_id", other}, {"row", 9}, {"col", 9}, {"value", "dernier"}}}},
                   {"metadata_writes", {{{"sheet_id", other}, {"row", 9}, {"col", 9}, {"number_format", "percent"}}}}};
    auto result = s.ok("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "insert", 1, 1, writes));
    // Row 7 is absent: a blank value leaves no cell behind.
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{0, 0, "=A3"}, {2, 0, "2"}, {4, 0, "m"}}));
    auto moved = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});
    EXPECT_EQ(moved[0]["data_type"], "text");   // an existing cell without a type keeps its own
    EXPECT_EQ(moved[2]["data_type"], "number"); // the moved cell at row 4 kept "number" under its new value
    // Of two writes to the same cell the later one wins. Row 5 of this sheet stays where it was,
    // because only the sheet named in the change is shifted.
    EXPECT_EQ(cells_of(s, other), (Cells{{0, 0, "=Feuille1!A3"}, {5, 0, "reste"}, {9, 9, "dernier"}}));
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", other}})[0]["number_format"], "percent");
    // Index 1 is the other sheet: receiving writes does not change its count.
    EXPECT_EQ(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}})[1]["row_count"], 1000);
    // The change and its writes share one time, so a written cell carries exactly the stamp of the
    // sheet.
    EXPECT_EQ(moved[0]["updated_at"], result["sheet"]["updated_at"]);
}

TEST(TabrioStructuralChange, AWriteToAnotherWorkbookLeavesEverythingAsItWas) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto stranger = make_workbook(s, "Étranger");
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}});
    // The whole sheet object is kept for comparison, its counts and updated_at included.
    auto sheet_before = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}})[0];
    // A sheet of another workbook and one that does not exist are both refused, but with different
    // answers.
    for (auto const& [target, answer] :
         {std::pair{stranger.first_sheet,
                    invalid("sheet " + stranger.first_sheet + " does not belong to spreadsheet " + book.id)},
          std::pair{std::string("inconnu"), not_found("sheet inconnu")}}) {
        // The valid write comes first. If the writes were checked one by one as they are stored,
        // "x" would already be in place when the second one is refused.
        json writes = {{"cell_writes",
                        {{{"sheet_id", book.first_sheet}, {"row", 0}, {"col", 0}, {"value", "x"}},
                         {{"sheet_id", target}, {"row", 0}, {"col", 0}, {"value", "y"}}}}};
        EXPECT_EQ(
            s.error("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "delete", 1, 1, writes)),
            answer);
    }
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}}));
    // Equality of the whole object also means that a refused change does not touch updated_at.
    EXPECT_EQ(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}})[0], sheet_before);
}

TEST(TabrioStructuralChange, AFailureMidwayRollsBackTheMoveAndTheCount) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}});
    {
        auto conn = s.conn();
        // The WHEN clause limits the trigger to one value, so the delete and the shift of the
        // other cells pass and only the write sent along fails.
        ASSERT_TRUE(conn.execute("CREATE TRIGGER refuse_x BEFORE INSERT ON tabrio_cells WHEN NEW.value = 'refusé' "
                                 "BEGIN SELECT RAISE(ABORT, 'write refused'); END"));
    }
    // Row 9 holds no cell before or after the shift, so the write has to be an insert, which is
    // what the trigger waits for.
    json writes = {{"cell_writes", {{{"sheet_id", book.first_sheet}, {"row", 9}, {"col", 0}, {"value", "refusé"}}}}};
    // By itself the delete would be valid: it would remove "a", move "b" and "c" up by one row and
    // leave 999 rows. The failing write has to undo all of that.
    EXPECT_EQ(s.error("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", "delete", 0, 1, writes)),
              json({{"kind", "DatabaseError"}, {"message", "write refused"}}));
    EXPECT_EQ(cells_of(s, book.first_sheet), (Cells{{0, 0, "a"}, {1, 0, "b"}, {2, 0, "c"}}));
    EXPECT_EQ(s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}})[0]["row_count"], 1000);
}

TEST(TabrioStructuralChange, DataStoredAtTheLargestIndexIsRefusedInsteadOfOverflowing) {
    SessionFixture s;
    auto book = make_workbook(s);
    // One step up from this row is INT64_MAX, the last value an int64_t can hold, and one more
    // would overflow, which is undefined for signed integers. The row also lies far beyond the
    // sheet limit, so stored data cannot be assumed to respect that limit.
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {INT64_MAX - 1, 0, "loin"}});
    // The delete is refused as well, even though it would move the cell towards zero.
    for (auto const* mode : {"insert", "delete"})
        EXPECT_EQ(s.error("cmd_tabrio_apply_structural_change", change(book.first_sheet, "row", mode, 0, 1)),
                  invalid("stored data lies too far to be moved"));
    // Both cells are still there, including "a" at row 0, which the delete would have removed.
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 2u);
}
