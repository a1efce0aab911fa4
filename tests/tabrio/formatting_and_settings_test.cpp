// Cell formatting and the free settings of sheets and workbooks through the dispatcher.
#include "tabrio_factory.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Builds the record for one cell; attributes are merged last, so a call without them gives a
// record that carries a position and no formatting at all.
json metadata(std::string const& sheet, int64_t row, int64_t col, json attributes = json::object()) {
    json m = {{"sheet_id", sheet}, {"row", row}, {"col", col}};
    m.update(attributes);
    return m;
}

} // namespace

TEST(TabrioFormatting, SetReplacesTheWholeRowAndNothingDeletesIt) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto sheet = book.first_sheet;
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", metadata(sheet, 0, 0, {{"color_id", 3}, {"color_hex", "#ABCDEF"}})}});
    // The second write for (0, 0) names only font_weight. The answer is null, so the effect has to
    // be read back with the get command.
    EXPECT_TRUE(s.ok("cmd_tabrio_set_cell_metadata", {{"metadata", metadata(sheet, 0, 0, {{"font_weight", "bold"}})}})
                    .is_null());
    s.ok("cmd_tabrio_set_cell_metadata", {{"metadata", metadata(sheet, 5000, 5, {{"bg_color_hex", "#FFFFFF"}})}});

    auto rows = s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", sheet}});
    ASSERT_EQ(rows.size(), 2u);
    // Every attribute appears in the answer, in this order, including those that are null.
    EXPECT_EQ(keys_of(rows[0]),
              (std::vector<std::string>{"sheet_id", "row", "col", "color_id", "bg_color_id", "color_hex",
                                        "bg_color_hex", "font_weight", "font_style", "text_align", "number_format"}));
    EXPECT_EQ(rows[0]["font_weight"], "bold");
    EXPECT_TRUE(rows[0]["color_id"].is_null()); // replaced, not merged
    EXPECT_EQ(rows[1]["bg_color_hex"], "#FFFFFF");
    EXPECT_EQ(rows[1]["row"], 5000);

    // Formatting outlives the cell's value.
    put_cells(s, sheet, {{0, 0, "x"}});
    s.ok("cmd_tabrio_delete_cell", {{"sheetId", sheet}, {"row", 0}, {"col", 0}});
    // The upper ends must be greater than the lower ones, so 0 to 1 is the smallest range there
    // is. It takes in (0, 0) and leaves out the formatting at row 5000.
    auto in_corner =
        s.ok("cmd_tabrio_get_cell_metadata",
             {{"sheetId", sheet}, {"range", {{"row_from", 0}, {"row_to", 1}, {"col_from", 0}, {"col_to", 1}}}});
    EXPECT_EQ(in_corner.size(), 1u);

    // A record without attributes removes the formatting already stored at (0, 0), and at (9, 9)
    // it creates no row. Of the two rows, only the one at (5000, 5) remains.
    EXPECT_TRUE(s.ok("cmd_tabrio_set_cell_metadata", {{"metadata", metadata(sheet, 0, 0)}}).is_null());
    EXPECT_TRUE(s.ok("cmd_tabrio_set_cell_metadata", {{"metadata", metadata(sheet, 9, 9)}}).is_null());
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", sheet}}).size(), 1u);
}

TEST(TabrioFormatting, RefusalsComeBeforeTheSheetIsLookedUp) {
    SessionFixture s;
    auto book = make_workbook(s);
    struct Case {
        json metadata;
        json answer;
    };
    // Cases with a second fault show which check wins: "inconnu" names no sheet, yet a bad
    // position or attribute is answered first, and color_id is reported before font_style. A
    // record with nothing to write still needs an existing sheet. A wrong type is refused while
    // the arguments are read, with a plain string instead of an error object.
    Case const cases[] = {
        {metadata("", 0, 0), invalid("empty sheet_id")},
        {metadata("inconnu", -1, 0), invalid("row and col must be >= 0")},
        {metadata("inconnu", 0, 0, {{"color_id", 0}, {"font_style", "x"}}),
         invalid("color_id must be in 1..=8 (got 0)")},
        {metadata("inconnu", 0, 0, {{"font_weight", "Bold"}}), invalid("font_weight must be normal|bold (got 'Bold')")},
        {metadata("inconnu", 0, 0), not_found("sheet inconnu")},
        {metadata(book.first_sheet, 0, 0, {{"color_id", "3"}}),
         "invalid args `metadata` for command `cmd_tabrio_set_cell_metadata`: invalid type: string \"3\", expected "
         "i64"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_tabrio_set_cell_metadata", {{"metadata", c.metadata}}), c.answer) << c.metadata.dump();
    // Rows 1 to 1 make an empty range, which is refused rather than answered with an empty list.
    EXPECT_EQ(s.error("cmd_tabrio_get_cell_metadata",
                      {{"sheetId", book.first_sheet},
                       {"range", {{"row_from", 1}, {"row_to", 1}, {"col_from", 0}, {"col_to", 1}}}}),
              invalid("CellRange must have row_to > row_from and col_to > col_from"));
    // Reading an unknown sheet gives an empty list, whereas writing to it gives "not found".
    EXPECT_TRUE(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", "inconnu"}}).empty());
}

TEST(TabrioSettings, SetListAndDeleteForBothOwners) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Sheets and workbooks have separate commands and differ in the name of the id argument; the
    // same steps run for both, so their rules cannot drift apart unnoticed.
    struct Owner {
        char const* set;
        char const* get;
        char const* remove;
        char const* id_key;
        std::string id;
    };
    Owner const owners[] = {
        {"cmd_tabrio_set_sheet_setting", "cmd_tabrio_get_sheet_settings", "cmd_tabrio_delete_sheet_setting", "sheetId",
         book.first_sheet},
        {"cmd_tabrio_set_spreadsheet_setting", "cmd_tabrio_get_spreadsheet_settings",
         "cmd_tabrio_delete_spreadsheet_setting", "spreadsheetId", book.id},
    };
    for (auto const& o : owners) {
        EXPECT_TRUE(s.ok(o.set, {{o.id_key, o.id}, {"key", "zoom"}, {"valueJson", " {\"v\": 1} "}}).is_null());
        s.ok(o.set, {{o.id_key, o.id}, {"key", "z_index"}, {"valueJson", "1"}});
        // Setting "zoom" again replaces its value, so the list has one entry for it. The list goes
        // by key, not by time of writing: "z_index" comes first because "_" sorts before "o".
        s.ok(o.set, {{o.id_key, o.id}, {"key", "zoom"}, {"valueJson", "[2]"}});
        auto listed = s.ok(o.get, {{o.id_key, o.id}});
        EXPECT_EQ(listed, json::parse(R"([{"key":"z_index","value_json":"1"},{"key":"zoom","value_json":"[2]"}])"))
            << o.get;
        EXPECT_EQ(keys_of(listed[0]), (std::vector<std::string>{"key", "value_json"}));
        EXPECT_TRUE(s.ok(o.remove, {{o.id_key, o.id}, {"key", "zoom"}}).is_null());
        // Deleting a setting that is already gone succeeds too, but the key is still checked, so
        // "Zoom" is refused for its capital.
        EXPECT_TRUE(s.ok(o.remove, {{o.id_key, o.id}, {"key", "zoom"}}).is_null());
        EXPECT_EQ(s.error(o.remove, {{o.id_key, o.id}, {"key", "Zoom"}}),
                  invalid("setting key must match ^[a-z_]{1,40}$"));
        EXPECT_EQ(s.ok(o.get, {{o.id_key, o.id}}).size(), 1u);
        // An id made of spaces is not treated as empty: reading finds nothing and deleting does
        // nothing, both without an error.
        EXPECT_TRUE(s.ok(o.get, {{o.id_key, "  "}}).empty());
        EXPECT_TRUE(s.ok(o.remove, {{o.id_key, "  "}, {"key", "zoom"}}).is_null());
    }
    auto conn = s.conn();
    // The loop leaves one row in this table, the sheet's "z_index"; it must carry the id of the
    // device that wrote it.
    auto row = conn.query_one("SELECT device_id, updated_at FROM tabrio_sheet_settings");
    EXPECT_EQ(row->get<std::string>(0).value(), conn.device_id().value());
}

// Regression: numbers beyond a machine number were refused with "number overflow".
TEST(TabrioSettings, ValuesAreKeptAsTheirTextWhateverTheSizeOfTheirNumbers) {
    SessionFixture s;
    auto book = make_workbook(s);
    std::string const big = std::string(500, '9');
    // 500 nines and 1e999 are beyond both a 64-bit integer and a double, and -1E-999 would shrink
    // to zero as a double. The last value also has spaces outside and inside the brackets.
    for (std::string value : {big, std::string("1e999"), " [-1E-999, " + big + ".5e" + big + "] "}) {
        EXPECT_TRUE(s.ok("cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", book.id}, {"key", "k"}, {"valueJson", value}})
                        .is_null())
            << value;
        // The comparison is between texts, so trimming the value or writing it out again from a
        // parsed form would fail here.
        EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", book.id}})[0]["value_json"], value);
    }
}

TEST(TabrioSettings, RefusalsInTheirOrder) {
    SessionFixture s;
    auto book = make_workbook(s);
    // One byte over 2 * 1024 * 1024. Spaces alone are not valid JSON either, so the answer about
    // size shows that the size is checked before the parse.
    std::string too_big(2'097'153, ' ');
    struct Case {
        char const* command;
        json args;
        json answer;
    };
    // Most cases hold several faults, which fixes the order: the empty id, then the key, then the
    // value's size, then whether the owner exists. Two spaces as an id pass the empty check and
    // come back in "sheet   ", one space from the message and two from the id.
    Case const cases[] = {
        {"cmd_tabrio_set_sheet_setting", {{"sheetId", ""}, {"key", "K"}, {"valueJson", ""}}, invalid("empty sheet_id")},
        {"cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", ""}, {"key", "k"}, {"valueJson", "1"}},
         invalid("empty spreadsheet_id")},
        {"cmd_tabrio_set_sheet_setting",
         {{"sheetId", "x"}, {"key", "K"}, {"valueJson", ""}},
         invalid("setting key must match ^[a-z_]{1,40}$")},
        {"cmd_tabrio_set_sheet_setting",
         {{"sheetId", "x"}, {"key", "k"}, {"valueJson", too_big}},
         invalid("setting value too large (2097153 bytes, max 2097152)")},
        {"cmd_tabrio_set_sheet_setting", {{"sheetId", "  "}, {"key", "k"}, {"valueJson", "1"}}, not_found("sheet   ")},
        {"cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", "x"}, {"key", "k"}, {"valueJson", "1"}},
         not_found("spreadsheet x")},
        {"cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", ""}}, invalid("empty spreadsheet_id")},
        {"cmd_tabrio_set_sheet_setting",
         {{"sheetId", book.first_sheet}, {"key", "k"}, {"valueJson", 1}},
         "invalid args `valueJson` for command `cmd_tabrio_set_sheet_setting`: invalid type: integer `1`, expected a "
         "string"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error(c.command, c.args), c.answer) << c.command;
    // "1 2" is two JSON values in a row. Only the start of the message is compared, because the
    // rest is the parser's wording.
    auto bad_json =
        s.error("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet}, {"key", "k"}, {"valueJson", "1 2"}});
    EXPECT_TRUE(bad_json["message"].get<std::string>().starts_with("setting value is not valid JSON: "));

    // For another login the sheet gives the same answer as one that does not exist, so the reply
    // does not reveal that it is there.
    s.login_as(new_uuid_v7());
    EXPECT_EQ(
        s.error("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet}, {"key", "k"}, {"valueJson", "1"}}),
        not_found("sheet " + book.first_sheet));
}
