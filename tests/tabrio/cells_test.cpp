// Cell commands through the dispatcher: trimming and clearing, the data-type rule, the
// batch (all or nothing, its count and the workbook stamp) and the listings.
#include "ipc/dispatcher.h"
#include "tabrio/cells.h"
#include "tabrio/record_json.h"
#include "tabrio/rules.h"
#include "tabrio_factory.h"

#include <fmt/format.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Runs the cell commands by name and checks their answers, the exact refusal texts and the cells
// left in the sheet afterwards. Each test builds its own session and workbook, so no rows carry
// over from one to the next. States that the tests do not reach through commands, such as an old
// created_at, a refusing trigger or a NULL value, are written by SQL on a direct connection inside
// an inner block. The workbook's stamp is read through the command that returns the spreadsheet,
// so the tests see it as a caller would.
int64_t workbook_updated_at(SessionFixture& s, std::string const& id) {
    return s.ok("cmd_tabrio_get_spreadsheet", {{"id", id}})["spreadsheet"]["updated_at"];
}

} // namespace

// Takes one coordinate through its whole life: created, overwritten, then cleared in three ways.
TEST(TabrioCells, SetCellStoresTheTrimmedTextAndBlankClears) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto cell =
        s.ok("cmd_tabrio_set_cell", {{"sheetId", book.first_sheet},
                                     {"input", {{"row", 0}, {"col", 1}, {"value", "  12 "}, {"data_type", "number"}}}});
    // Comparing with a vector makes the order of the fields count, not just their presence.
    EXPECT_EQ(keys_of(cell), (std::vector<std::string>{"sheet_id", "row", "col", "value", "formatted_value",
                                                       "data_type", "created_at", "updated_at"}));
    EXPECT_EQ(cell["value"], "12");
    EXPECT_EQ(cell["data_type"], "number");
    EXPECT_TRUE(cell["formatted_value"].is_null());
    EXPECT_EQ(cell["created_at"], cell["updated_at"]);

    // Overwriting keeps created_at and formatted_value; a missing data_type is "text".
    {
        auto conn = s.conn();
        // No clock would give a created_at of 1, so finding it again after the overwrite shows
        // that the stored value was kept.
        ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET formatted_value = 'douze', created_at = 1"));
    }
    auto again = s.ok("cmd_tabrio_set_cell",
                      {{"sheetId", book.first_sheet}, {"input", {{"row", 0}, {"col", 1}, {"value", "a b"}}}});
    EXPECT_EQ(again["created_at"], 1);
    EXPECT_EQ(again["formatted_value"], "douze");
    // The earlier "number" does not survive an overwrite that names no type: the default applies
    // to each write, not just to the first.
    EXPECT_EQ(again["data_type"], "text");

    // A missing value, a null and a text of nothing but spaces all mean "clear". U+2003 is a space
    // outside ASCII, so trimming has to know Unicode spaces. The first input removes the cell; the
    // other two find nothing there and still answer null.
    for (json input : {json({{"row", 0}, {"col", 1}}), json({{"row", 0}, {"col", 1}, {"value", nullptr}}),
                       json({{"row", 0}, {"col", 1}, {"value", " \u2003"}})})
        EXPECT_TRUE(s.ok("cmd_tabrio_set_cell", {{"sheetId", book.first_sheet}, {"input", input}}).is_null());
    EXPECT_TRUE(cells_of(s, book.first_sheet).empty());

    // Coordinates are not bounded by the display size.
    s.ok("cmd_tabrio_set_cell",
         {{"sheetId", book.first_sheet}, {"input", {{"row", 5000}, {"col", 0}, {"value", "loin"}}}});
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 1u);
}

// Answers come in two shapes: an object from invalid or not_found when the command refuses what it
// was asked, and a plain string when the arguments cannot be decoded at all.
TEST(TabrioCells, SetCellRefusals) {
    SessionFixture s;
    auto book = make_workbook(s);
    struct Case {
        json args;
        json answer;
    };
    // Several inputs carry no value and would only clear a cell, yet "Text" and the unknown sheet
    // are still refused: both checks apply to clears too. Type names are case-sensitive. A null
    // data_type is an error, although a null value is accepted as a clear.
    Case const cases[] = {
        {{{"sheetId", ""}, {"input", {{"row", 0}, {"col", 0}}}}, invalid("empty sheet_id")},
        {{{"sheetId", book.first_sheet}, {"input", {{"row", -1}, {"col", 0}, {"value", "x"}}}},
         invalid("row and col must be >= 0")},
        {{{"sheetId", book.first_sheet}, {"input", {{"row", 0}, {"col", 0}, {"data_type", "Text"}}}},
         invalid("invalid data_type 'Text' (allowed: text, number, date, boolean, formula)")},
        {{{"sheetId", "inconnu"}, {"input", {{"row", 0}, {"col", 0}}}}, not_found("sheet inconnu")},
        {{{"sheetId", book.first_sheet}, {"input", {{"row", 0}, {"col", 0}, {"data_type", nullptr}}}},
         "invalid args `input` for command `cmd_tabrio_set_cell`: invalid type: null, expected a string"},
        {{{"sheetId", book.first_sheet}, {"input", {{"row", 0}, {"col", 0}, {"value", 12}}}},
         "invalid args `input` for command `cmd_tabrio_set_cell`: invalid type: integer `12`, expected a string"},
        {{{"sheetId", book.first_sheet}, {"input", {{"row", 0.5}, {"col", 0}}}},
         "invalid args `input` for command `cmd_tabrio_set_cell`: invalid type: floating point `0.5`, expected i64"},
        {{{"sheetId", book.first_sheet}, {"input", {{"col", 0}}}},
         "invalid args `input` for command `cmd_tabrio_set_cell`: missing field `row`"},
    };
    // The dumped arguments tell which case of the table failed.
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_set_cell", c.args), c.answer) << c.args.dump();
    // Delete asks nothing of the sheet or the sign.
    EXPECT_TRUE(s.ok("cmd_tabrio_delete_cell", {{"sheetId", "inconnu"}, {"row", -1}, {"col", 0}}).is_null());
    // An empty id is still refused here, unlike the unknown one just above.
    EXPECT_EQ(s.error("cmd_tabrio_delete_cell", {{"sheetId", ""}, {"row", 0}, {"col", 0}}), invalid("empty sheet_id"));
}

TEST(TabrioCells, BatchCountsUpsertsAndStampsTheWorkbookOnlyThen) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto created = workbook_updated_at(s, book.id);
    // Lets the clock move past `created`: a stamp written by mistake would then show as a
    // different value, and the real one below can be strictly greater.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

    auto only_clears = s.ok("cmd_tabrio_set_cells_batch",
                            {{"sheetId", book.first_sheet}, {"cells", {{{"row", 0}, {"col", 0}, {"value", "   "}}}}});
    // Clears are not counted, so a batch made only of them answers 0, as an empty batch does, and
    // leaves the workbook's stamp alone.
    EXPECT_EQ(only_clears, 0);
    EXPECT_EQ(s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", json::array()}}), 0);
    EXPECT_EQ(workbook_updated_at(s, book.id), created);

    // Entries apply in list order: (0,0) is written as "42", (1,0) as the formula, then (0,0) is
    // cleared. The answer is 2, for the two writes, though just one cell remains. Were the clear
    // applied first, "42" would still be listed.
    json cells = {{{"row", 0}, {"col", 0}, {"value", "  42 "}},
                  {{"row", 1}, {"col", 0}, {"value", "=A1*2"}, {"data_type", "formula"}},
                  {{"row", 0}, {"col", 0}, {"value", ""}}};
    EXPECT_EQ(s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", cells}}), 2);
    EXPECT_GT(workbook_updated_at(s, book.id), created);
    auto listed = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["value"], "=A1*2");
    EXPECT_EQ(listed[0]["data_type"], "formula");
}

TEST(TabrioCells, BatchWritesNothingWhenAnyEntryIsRefused) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "avant"}});
    // Would replace "avant" if any part of a refused batch were kept. It stands twice before the
    // bad entry, so the refusal comes from the last place in the list.
    json good = {{"row", 0}, {"col", 0}, {"value", "après"}};
    struct Case {
        json bad;
        json answer;
    };
    Case const cases[] = {
        {{{"row", 2}, {"col", -1}, {"value", "x"}}, invalid("row and col must be >= 0")},
        {{{"row", 2}, {"col", 0}, {"value", "x"}, {"data_type", "Number"}},
         invalid("invalid data_type 'Number' (allowed: text, number, date, boolean, formula)")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(
            s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", {good, good, c.bad}}}),
            c.answer);
    // Even a batch with nothing to write looks up its sheet, so an unknown id is an error rather
    // than a count of 0.
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", "inconnu"}, {"cells", json::array()}}),
              not_found("sheet inconnu"));
    // The JSON library turns a braced list of pairs whose first item is a string into an object,
    // so `cells` is the map {"row": 0} here. That is also why the empty and one-number lists are
    // spelled with json::array.
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", {{"row", 0}}}}),
              "invalid args `cells` for command `cmd_tabrio_set_cells_batch`: invalid type: map, expected a sequence");
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", json::array({1})}}),
              "invalid args `cells` for command `cmd_tabrio_set_cells_batch`: invalid type: integer `1`, expected "
              "struct CellInput");
    // One check after all the refusals: the cell written before them is unchanged and nothing was
    // added.
    EXPECT_EQ(cells_of(s, book.first_sheet), (std::vector<std::tuple<int64_t, int64_t, std::string>>{{0, 0, "avant"}}));
}

// An import sends each cell as [row, col, value, data_type]: the same rules as the record,
// the two forms mixed in one batch.
TEST(TabrioCells, BatchTakesCellsInTheirCompactFormToo) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Seven entries, five of them writes: the null at (2,0) and the blank at (3,0) are clears and
    // are not counted. The null also removes the "effacé" written just before it, so four cells
    // remain. The entry without a fourth item becomes "text".
    json cells = {json::array({0, 0, "  42 ", "number"}), json::array({0, 1, "=A1*2", "formula"}),
                  json::array({1, 0, "sans type"}), json::array({2, 0, "effacé"}), json::array({2, 0, nullptr, "text"}),
                  json::array({3, 0, " \u2003", "formula"}), {{"row", 1}, {"col", 1}, {"value", "objet"}}};
    EXPECT_EQ(s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", cells}}), 5);
    auto listed = s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}});
    std::vector<std::tuple<int64_t, int64_t, std::string, std::string>> stored;
    for (auto const& cell : listed)
        stored.emplace_back(cell["row"], cell["col"], cell["value"], cell["data_type"]);
    EXPECT_EQ(stored, (decltype(stored){{0, 0, "42", "number"},
                                        {0, 1, "=A1*2", "formula"},
                                        {1, 0, "sans type", "text"},
                                        {1, 1, "objet", "text"}}));

    // Wraps a reason as a decoding failure, the plain-string shape; the cases that break a rule of
    // the cells use invalid instead.
    auto refused = [](std::string_view reason) {
        return "invalid args `cells` for command `cmd_tabrio_set_cells_batch`: " + std::string(reason);
    };
    struct Case {
        json bad;
        json answer;
    };
    // The first seven fail while the list is decoded, the last two on the cell rules. A compact
    // cell needs three items and may have a fourth. UINT64_MAX is a whole number but does not fit
    // a signed 64-bit integer, so it is an invalid value, not an invalid type. The last case would
    // only clear a cell, and its type is checked all the same.
    Case const cases[] = {
        {json::array({0, 0}), refused("invalid length 2, expected [row, col, value, data_type]")},
        {json::array({0, 0, "x", "text", 1}), refused("invalid length 5, expected [row, col, value, data_type]")},
        {json::array({"0", 0, "x"}), refused("invalid type: string \"0\", expected i64")},
        {json::array({0, 1.5, "x"}), refused("invalid type: floating point `1.5`, expected i64")},
        {json::array({0, UINT64_MAX, "x"}), refused("invalid value: integer `18446744073709551615`, expected i64")},
        {json::array({0, 0, 12}), refused("invalid type: integer `12`, expected a string")},
        {json::array({0, 0, "x", nullptr}), refused("invalid type: null, expected a string")},
        {json::array({0, -1, "x"}), invalid("row and col must be >= 0")},
        {json::array({0, 0, "", "Text"}), invalid("invalid data_type 'Text' (allowed: text, number, date, boolean, formula)")},
    };
    // A valid cell at (5,5) goes ahead of each bad one; it would raise the count checked below if
    // the batch were stored in part.
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch",
                          {{"sheetId", book.first_sheet}, {"cells", {json::array({5, 5, "avant"}), c.bad}}}),
                  c.answer)
            << c.bad.dump();
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 4u);

    // In columns: the same cells in list order, data_types optional.
    json columns = {{"rows", {9, 9, 9}}, {"cols", {0, 1, 0}}, {"values", {" un ", "deux", nullptr}}};
    EXPECT_EQ(s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", columns}}), 2);
    columns["data_types"] = {"number", "formula", "text"};
    columns["values"] = {"1", "=A10", "trois"};
    // Three writes are counted though two cells result, because (9,0) is written twice and the
    // later "trois" wins with its own type.
    EXPECT_EQ(s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", columns}}), 3);
    // The upper bounds are exclusive: this range covers row 9 and columns 0 and 1.
    auto row_nine = s.ok("cmd_tabrio_list_cells",
                         {{"sheetId", book.first_sheet}, {"range", {{"row_from", 9}, {"row_to", 10}, {"col_from", 0}, {"col_to", 2}}}});
    ASSERT_EQ(row_nine.size(), 2u);
    EXPECT_EQ(row_nine[0]["value"], "trois");
    EXPECT_EQ(row_nine[0]["data_type"], "text");
    EXPECT_EQ(row_nine[1]["data_type"], "formula");
    // One message covers lists of different lengths, a missing `values` list, and a data_types
    // that is not a list.
    auto const uneven = refused("expected rows, cols, values and data_types of one length");
    Case const column_cases[] = {
        {{{"rows", {0}}, {"cols", {0, 1}}, {"values", {"a"}}}, uneven},
        {{{"rows", {0}}, {"cols", {0}}}, uneven},
        {{{"rows", {0}}, {"cols", {0}}, {"values", {"a"}}, {"data_types", "text"}}, uneven},
        {{{"rows", {0, 0}}, {"cols", {0, -2}}, {"values", {"a", "b"}}}, invalid("row and col must be >= 0")},
        {{{"rows", {0}}, {"cols", {0}}, {"values", {true}}}, refused("invalid type: boolean `true`, expected a string")},
    };
    for (auto const& c : column_cases)
        EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", c.bad}}), c.answer)
            << c.bad.dump();
    // Four cells from the compact batch and two in row 9; the refused column batches added none.
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 6u);
}

TEST(TabrioCells, ABatchFailingMidwayIsRolledBack) {
    SessionFixture s;
    auto book = make_workbook(s);
    {
        auto conn = s.conn();
        // Row 7 meets the command's own rules, so only the database refuses it, partway through
        // the batch. In list order rows 0 to 6 come first, which gives the rollback something to
        // undo.
        ASSERT_TRUE(conn.execute("CREATE TRIGGER refuse_row_7 BEFORE INSERT ON tabrio_cells WHEN NEW.\"row\" = 7 "
                                 "BEGIN SELECT RAISE(ABORT, 'row 7 refused'); END"));
    }
    auto created = workbook_updated_at(s, book.id);
    json cells = json::array();
    for (int row = 0; row < 10; ++row)
        cells.push_back({{"row", row}, {"col", 0}, {"value", std::to_string(row)}});
    // The text given to RAISE comes back as the message of a DatabaseError, a different kind from
    // a refusal by the cell rules.
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", cells}}),
              json({{"kind", "DatabaseError"}, {"message", "row 7 refused"}}));
    EXPECT_TRUE(cells_of(s, book.first_sheet).empty());
    EXPECT_EQ(workbook_updated_at(s, book.id), created);
}

// A cell's stored text is bounded in bytes of UTF-8, for every command that writes cells;
// what is refused leaves nothing behind.
TEST(TabrioCells, ACellHoldsAtMost128KiBOfText) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "avant"}});
    // Spelled in full because `tabrio` alone would be ambiguous here, between varelix::tabrio and
    // varelix::testing::tabrio.
    auto const limit = ::varelix::tabrio::MAX_CELL_TEXT_BYTES;
    // With the limit at 131072, this is 131070 + 2 bytes, exactly the limit. The next text is
    // 131073 bytes but only 131072 characters, so a check that counted characters would let it
    // through.
    auto at_limit = std::string(limit - 2, 'x') + "\u00e9";   // é is two bytes
    auto past_limit = std::string(limit - 1, 'x') + "\u00e9"; // one byte too many
    auto refused = [&](char const* field, size_t bytes) {
        // The maximum is written out rather than taken from the constant, so changing the constant
        // makes this test fail until the message is looked at too.
        return invalid(fmt::format("cell {} too long ({} bytes, max 131072 bytes of UTF-8)", field, bytes));
    };
    auto cell = [](std::string value, char const* type = "text") {
        return json{{"row", 0}, {"col", 0}, {"value", std::move(value)}, {"data_type", type}};
    };

    // Four spaces bring the sent text to 131076 bytes; it is accepted because the length is
    // measured after trimming.
    EXPECT_EQ(s.ok("cmd_tabrio_set_cell", {{"sheetId", book.first_sheet}, {"input", cell("  " + at_limit + "  ")}})["value"],
              at_limit);
    EXPECT_EQ(s.error("cmd_tabrio_set_cell", {{"sheetId", book.first_sheet}, {"input", cell(past_limit)}}),
              refused("value", limit + 1));
    // The added "=" makes it 131074 bytes, hence limit + 2, and the message names the field
    // "formula" for this type.
    EXPECT_EQ(s.error("cmd_tabrio_set_cell", {{"sheetId", book.first_sheet}, {"input", cell("=" + past_limit, "formula")}}),
              refused("formula", limit + 2));
    // "court" is valid and aims at (0,0), so it would replace the text stored there if the batch
    // were applied in part.
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch",
                      {{"sheetId", book.first_sheet}, {"cells", {cell("court"), cell(past_limit)}}}),
              refused("value", limit + 1));
    // The write belongs to a change that also inserts a row at the top. If the insertion survived
    // the refusal, the cell at (0,0) would have moved to row 1, which the last check would show.
    json writes = {{{"sheet_id", book.first_sheet}, {"row", 3}, {"col", 0}, {"value", past_limit}}};
    EXPECT_EQ(s.error("cmd_tabrio_apply_structural_change",
                      {{"input", {{"sheet_id", book.first_sheet}, {"axis", "row"}, {"mode", "insert"}, {"index", 0},
                                  {"count", 1}, {"cell_writes", writes}}}}),
              refused("value", limit + 1));
    EXPECT_EQ(cells_of(s, book.first_sheet), (std::vector<std::tuple<int64_t, int64_t, std::string>>{{0, 0, at_limit}}));
}

TEST(TabrioCells, ListingsOrderByRowThenColumnAndHonourTheRange) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Inserted out of order on purpose, so the sorted listing cannot come from insertion order.
    put_cells(s, book.first_sheet, {{1, 0, "b"}, {0, 5, "a"}, {0, 0, "A1"}, {3, 3, "d"}});
    EXPECT_EQ(cells_of(s, book.first_sheet), (std::vector<std::tuple<int64_t, int64_t, std::string>>{
                                                 {0, 0, "A1"}, {0, 5, "a"}, {1, 0, "b"}, {3, 3, "d"}}));
    // Rows and columns run up to but not including `to`, so 0 to 1 both ways is the single cell
    // (0,0); (1,0) falls just outside.
    auto corner =
        s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet},
                                       {"range", {{"row_from", 0}, {"row_to", 1}, {"col_from", 0}, {"col_to", 1}}}});
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0]["value"], "A1");
    // A range may start below zero, although a cell may not be written there. Rows up to 1 and
    // columns 0 to 5 hold "A1", "a" and "b"; "d" at (3,3) is left out.
    auto band =
        s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet},
                                       {"range", {{"row_from", -5}, {"row_to", 2}, {"col_from", 0}, {"col_to", 6}}}});
    EXPECT_EQ(band.size(), 3u);
    // An empty range (row_to equal to row_from) and a reversed one are both errors, not empty
    // lists.
    for (json range : {json({{"row_from", 0}, {"row_to", 0}, {"col_from", 0}, {"col_to", 1}}),
                       json({{"row_from", 0}, {"row_to", 1}, {"col_from", 2}, {"col_to", 1}})})
        EXPECT_EQ(s.error("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}, {"range", range}}),
                  invalid("CellRange must have row_to > row_from and col_to > col_from"));
    EXPECT_EQ(s.error("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}, {"range", {{"row_from", 0}}}}),
              "invalid args `range` for command `cmd_tabrio_list_cells`: missing field `row_to`");
    // Listing an unknown sheet gives an empty list, while writing to one answers not_found.
    EXPECT_TRUE(s.ok("cmd_tabrio_list_cells", {{"sheetId", "inconnu"}}).empty());
    EXPECT_EQ(s.error("cmd_tabrio_list_cells", {{"sheetId", ""}}), invalid("empty sheet_id"));

    // Another tenant of the same database gets the very answers an unknown sheet would give: an
    // empty list, and not_found on a write.
    s.login_as(new_uuid_v7());
    EXPECT_TRUE(s.ok("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}}).empty());
    EXPECT_EQ(s.error("cmd_tabrio_set_cells_batch", {{"sheetId", book.first_sheet}, {"cells", json::array()}}),
              not_found("sheet " + book.first_sheet));
}

// The list is written as text straight from the rows: its bytes are those of the same cells
// read as records and dumped, whatever the texts hold, whole or within a range.
TEST(TabrioCells, TheListWrittenFromTheRowsIsTheDumpOfTheRecords) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}, {2, 3, "d"}, {9, 9, "e"}});
    {
        auto conn = s.conn();
        struct Edit {
            int64_t row, col;
            std::string value;
        } const edits[] = {
            {0, 0, "dit \"oui\" \\ non"},
            {0, 1, "tab\tligne\nretour\rsonne\x07 un\x01\x1f fin\x7f"},
            {1, 0, "é€😀 ü, 12345678"},
            {2, 3, "=SUM(A1:B2)"},
        };
        // Writing by SQL puts each text in its row as it stands, without the commands' trimming.
        // Quotes, backslashes and control characters are what a JSON writer has to escape.
        for (auto const& e : edits)
            ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET value = :v WHERE \"row\" = :r AND col = :c",
                                     {{":v", e.value}, {":r", e.row}, {":c", e.col}}));
        // Fills the fields that put_cells leaves aside, with a negative number and a non-ASCII
        // character, in a row outside the range used below.
        ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET formatted_value = '1 234,5 €', data_type = 'number', "
                                 "created_at = -3 WHERE \"row\" = 9"));
        ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET value = NULL WHERE \"row\" = 1"));
    }
    // The reference: the cells read as records, turned into JSON and dumped. It opens its own
    // connection and gives it up on return, before the next command.
    auto dumped = [&](std::optional<varelix::tabrio::CellRange> const& range) {
        auto conn = s.conn();
        auto cells = varelix::tabrio::tabrio_list_cells(conn, book.first_sheet, range);
        EXPECT_TRUE(cells);
        return to_wire_text(varelix::tabrio::json_array(*cells, &varelix::tabrio::cell_json));
    };
    // First the whole sheet, then rows and columns 0 and 1, which leave out (2,3) and (9,9).
    for (auto const& range : {std::optional<varelix::tabrio::CellRange>(), std::optional(varelix::tabrio::CellRange{0, 2, 0, 2})}) {
        json args = {{"sheetId", book.first_sheet}};
        // A null range must mean the same as no range at all, as the reference is then read with
        // none.
        args["range"] = range ? json{{"row_from", range->row_from}, {"row_to", range->row_to},
                                     {"col_from", range->col_from}, {"col_to", range->col_to}}
                              : json();
        auto outcome = s.call("cmd_tabrio_list_cells", args);
        ASSERT_TRUE(outcome.text);
        // Compares bytes, not parsed values, so field order, escapes and number forms must agree
        // as well.
        EXPECT_EQ(*outcome.text, dumped(range));

        // The texts alone: each record's row, column and value, in the records' order.
        args["textsOnly"] = true;
        auto texts = s.call("cmd_tabrio_list_cells", args);
        ASSERT_TRUE(texts.text);
        // Derived from the full answer just checked, so each entry is [row, col, value] in the
        // same order; a NULL text stays null.
        json expected = json::array();
        for (auto const& cell : json::parse(*outcome.text))
            expected.push_back({cell["row"], cell["col"], cell["value"]});
        EXPECT_EQ(json::parse(*texts.text), expected);
        args["textsOnly"] = false;
        // An explicit false must give the same bytes as leaving the argument out.
        EXPECT_EQ(*s.call("cmd_tabrio_list_cells", args).text, *outcome.text);
    }
    EXPECT_EQ(s.error("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}, {"textsOnly", "oui"}}),
              "invalid args `textsOnly` for command `cmd_tabrio_list_cells`: invalid type: string \"oui\", "
              "expected a boolean");
    EXPECT_EQ(*s.call("cmd_tabrio_list_cells", {{"sheetId", "inconnu"}}).text, "[]");

    // A text the store's reader refuses is no list written by halves: the records answer.
    {
        auto conn = s.conn();
        // 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot continue, so the stored text is
        // not valid UTF-8; SQLite's CAST does not check.
        ASSERT_TRUE(conn.execute("UPDATE tabrio_cells SET value = CAST(X'61C328' AS TEXT) WHERE \"row\" = 2"));
    }
    auto conn = s.conn();
    auto records = varelix::tabrio::tabrio_list_cells(conn, book.first_sheet, std::nullopt);
    // Both forms of the list must give up the direct text for such a row.
    for (bool texts_only : {false, true}) {
        auto outcome = s.call("cmd_tabrio_list_cells", {{"sheetId", book.first_sheet}, {"textsOnly", texts_only}});
        EXPECT_FALSE(outcome.text) << texts_only;
        // Which of the two happens depends on the record reader: if it accepts the row the command
        // must succeed, and otherwise it must answer with the reader's own error.
        if (records) {
            EXPECT_EQ(outcome.kind, InvokeOutcome::Kind::Ok);
        } else {
            EXPECT_EQ(outcome.value, records.error().to_json());
        }
    }
}
