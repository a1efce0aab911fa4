// The strict reading of a version payload: what it takes, and the one reason it gives for
// a refused text, whichever of several faults comes first in the text.
#include "tabrio/versions/snapshot_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace varelix::tabrio;

namespace {

// A complete workbook record, in which description and active_sheet_id may be null.
std::string const workbook =
    R"({"id":"w","name":"Classeur","description":null,"created_at":1,"updated_at":2,"last_opened_at":3,)"
    R"("active_sheet_id":null})";
// color_id is null and color_hex is set, so both states of an optional field are met.
std::string const sheet =
    R"({"id":"f","spreadsheet_id":"w","name":"Feuille","order_index":0,"row_count":100,"col_count":26,)"
    R"("color_id":null,"color_hex":"#FF0000","created_at":1,"updated_at":2})";

// The row is pasted in as raw JSON, not as a quoted value, so a case can pass 1.0, null or even a
// second key after the number.
std::string cell(std::string const& row = "0") {
    return R"({"sheet_id":"f","row":)" + row +
           R"(,"col":1,"value":"a\"b","formatted_value":null,"data_type":"text","created_at":1,"updated_at":2})";
}

// The rest goes inside the outer object after the cells array, so it must be empty or start with a
// comma.
std::string payload(std::string const& cells, std::string const& rest = "") {
    return R"({"spreadsheet":)" + workbook + R"(,"sheets":[)" + sheet + R"(],"cells":[)" + cells + "]" + rest + "}";
}

// Gives 'read' for an accepted text, so accepted and refused cases fit in one table.
std::string reason(std::string const& text) {
    auto read = read_snapshot_payload(text);
    return read ? "read" : read.error();
}

} // namespace

TEST(TabrioSnapshotPayload, ReadsEveryRecordAndTakesNullOrMissingListsAsAbsent) {
    // The unknown key 'ignored' is passed over with all it holds. The second cell's row is the
    // smallest 64-bit integer, which must arrive exact.
    auto read = read_snapshot_payload(
        payload(cell() + "," + cell("-9223372036854775808"),
                R"(,"cell_metadata":[{"sheet_id":"f","row":0,"col":1,"color_id":2,"bg_color_id":null,)"
                R"("color_hex":null,"bg_color_hex":"#00FF00","font_weight":"bold","font_style":null,)"
                R"("text_align":null,"number_format":"currency"}],"sheet_settings":null,)"
                R"("spreadsheet_settings":[{"key":"theme","value_json":"[1,2]"}],"ignored":{"deep":[{"x":1}]})"));
    // A refusal has to stop the test here, since the lines below read through the result.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->spreadsheet.name, "Classeur");
    EXPECT_EQ(read->spreadsheet.last_opened_at, 3);
    EXPECT_FALSE(read->spreadsheet.description);
    ASSERT_EQ(read->sheets.size(), 1u);
    EXPECT_EQ(read->sheets[0].color_hex, "#FF0000");
    EXPECT_EQ(read->sheets[0].col_count, 26);
    ASSERT_EQ(read->cells.size(), 2u);
    // The escaped quote in the text is decoded, leaving three characters.
    EXPECT_EQ(read->cells[0].value, "a\"b");
    EXPECT_FALSE(read->cells[0].formatted_value);
    EXPECT_EQ(read->cells[1].row, INT64_MIN);
    EXPECT_EQ(read->cells[1].updated_at, 2);
    ASSERT_TRUE(read->cell_metadata);
    EXPECT_EQ((*read->cell_metadata)[0].number_format, "currency");
    EXPECT_EQ((*read->cell_metadata)[0].color_id, 2);
    // A null list becomes an empty optional, the same as a list left out.
    EXPECT_FALSE(read->sheet_settings);
    ASSERT_TRUE(read->spreadsheet_settings);
    EXPECT_EQ((*read->spreadsheet_settings)[0].value_json, "[1,2]");

    // Only spreadsheet, sheets and cells are given here, and cells may be an empty list.
    auto older = read_snapshot_payload(payload(""));
    ASSERT_TRUE(older) << older.error();
    EXPECT_FALSE(older->cell_metadata || older->sheet_settings || older->spreadsheet_settings);
}

// A duplicate key wins over a later cut or trailing text, but where the comma between two 'b'
// members is missing, the syntax fault comes first.
TEST(TabrioSnapshotPayload, RefusesWithTheReasonOfTheFirstFault) {
    // The three parts carry no outer braces, so cases can drop, swap or replace them freely.
    std::string const sheets = R"("sheets":[)" + sheet + "]";
    std::string const cells = R"("cells":[)" + cell() + "]";
    std::string const spreadsheet = R"("spreadsheet":)" + workbook;
    // Fields are read in a fixed order, not that of the text: id is reported missing although
    // created_at, with a wrong type, is there. Rows must be written as integers, so 1.0 and 1e3
    // fail, as does 9223372036854775808, one past the 64-bit maximum. Null in a required field
    // reads as missing. Keys are compared after unescaping, so the escaped spelling of row repeats
    // it. Columns 444 and 458 count through the whole built payload and move when workbook, sheet
    // or cell changes length.
    std::vector<std::pair<std::string, std::string>> const cases = {
        {"[]", "invalid type: array, expected struct SnapshotPayload"},
        {"{" + sheets + "," + cells + "}", "missing field `spreadsheet` in SnapshotPayload"},
        {R"({"spreadsheet":null,)" + sheets + "," + cells + "}", "missing field `spreadsheet` in SnapshotPayload"},
        {R"({"spreadsheet":[],)" + sheets + "," + cells + "}", "invalid type: array, expected struct Spreadsheet"},
        {R"({"spreadsheet":{"name":"x","id":5},)" + sheets + "," + cells + "}",
         "invalid type for `id` in Spreadsheet: number, expected a string"},
        {R"({"spreadsheet":{"created_at":"x","updated_at":1},)" + sheets + "," + cells + "}",
         "missing field `id` in Spreadsheet"},
        {"{" + spreadsheet + R"(,"sheets":{},)" + cells + "}",
         "invalid type for `sheets` in SnapshotPayload: object, expected a sequence"},
        {"{" + spreadsheet + "," + cells + "}", "missing field `sheets` in SnapshotPayload"},
        // A fault of the cells written before one of the sheets: the sheets are read first.
        {"{" + spreadsheet + R"(,"cells":[7],"sheets":[{"id":"f"}]})", "missing field `spreadsheet_id` in Sheet"},
        {payload(cell() + ",[]"), "invalid type: array, expected struct Cell"},
        {payload(cell("1.0")), "invalid type for `row` in Cell: number, expected i64"},
        {payload(cell("1e3")), "invalid type for `row` in Cell: number, expected i64"},
        {payload(cell("9223372036854775808")), "invalid type for `row` in Cell: number, expected i64"},
        {payload(cell("null")), "missing field `row` in Cell"},
        {payload(R"({"sheet_id":"f","row":0,"col":"1","value":5})"),
         "invalid type for `col` in Cell: string, expected i64"},
        {payload(cell(), R"(,"cell_metadata":5)"),
         "invalid type for `cell_metadata` in SnapshotPayload: number, expected a sequence"},
        {payload(cell(), R"(,"cell_metadata":[{"sheet_id":"f","row":0,"col":0,"font_weight":true}])"),
         "invalid type for `font_weight` in CellMetadata: boolean, expected a string"},
        {payload(cell(), R"(,"sheet_settings":[{"sheet_id":"f","key":"k"}])"),
         "missing field `value_json` in SnapshotSheetSetting"},
        {payload(cell(), R"(,"spreadsheet_settings":[{"key":"k","value_json":[]}])"),
         "invalid type for `value_json` in SheetSetting: array, expected a string"},
        // Any fault of the text itself comes before the faults of its records, and the
        // first of a repeated key or a syntax fault in the text is the one given.
        {payload(cell("1.0")) + " x", "parse error at line 1, column 444: syntax error while parsing value - invalid "
                                      "literal; last read: '2}]} x'; expected end of input"},
        {payload(cell("1.0"), R"(,"cells":[])"), "duplicate field `cells`"},
        {payload(cell(R"(0,"r\u006fw":1)")), "duplicate field `row`"},
        {payload(cell(), R"(,"extra":{"a":[{"b":1,"b":2}]})") + " x", "duplicate field `b`"},
        {payload(cell(), R"(,"extra":{"a":[{"b":1,"b")"), "duplicate field `b`"},
        {payload(cell(), R"(,"extra":{"b":1 "b":2})"), "parse error at line 1, column 458: syntax error while parsing "
                                                       "object - unexpected string literal; expected '}'"},
        {payload(cell("1e999")), "number overflow parsing '1e999'"},
        {payload(cell()) + "\n", "read"},
    };
    // The whole reason is compared, positions included, and a failure prints the JSON that caused
    // it.
    for (auto const& [text, expected] : cases)
        EXPECT_EQ(reason(text), expected) << text;
}
