// What a whole-workbook version is built from: the formatting and settings of every sheet
// gathered in sheet order, and the payload's JSON text with its optional lists.
#include "tabrio/sheets.h"
#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/wire.h"
#include "tabrio/workbook_extras.h"
#include "tabrio_factory.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;
using namespace varelix::tabrio;

TEST(TabrioWorkbookExtras, GatheredSheetBySheetInTheOrderGiven) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto second = add_sheet(s, book.id, "Deux");
    // Cells are formatted out of order on purpose: the second sheet comes first, then row 7 of the
    // first sheet before row 1. A gather that merely kept insertion order would give 4, 7, 1 and
    // fail the comparison below, which expects 1, 7, 4.
    for (auto const& [sheet, row] :
         {std::pair{second, 4}, std::pair{book.first_sheet, 7}, std::pair{book.first_sheet, 1}})
        s.ok("cmd_tabrio_set_cell_metadata",
             {{"metadata", {{"sheet_id", sheet}, {"row", row}, {"col", 0}, {"font_weight", "bold"}}}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", second}, {"key", "merges"}, {"valueJson", "[]"}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet}, {"key", "zoom"}, {"valueJson", "1"}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet}, {"key", "comments"}, {"valueJson", "{}"}});

    auto conn = s.conn();
    auto sheets = tabrio_list_sheets(conn, book.id);
    ASSERT_TRUE(sheets);
    // The order of the sheets comes from the list passed in, so the first sheet's entries must all
    // precede those of the second.
    auto extras = collect_sheet_extras(conn, *sheets);
    ASSERT_TRUE(extras);
    std::vector<std::pair<std::string, int64_t>> formatted;
    for (auto const& m : extras->cell_metadata)
        formatted.emplace_back(m.sheet_id, m.row);
    EXPECT_EQ(formatted, (std::vector<std::pair<std::string, int64_t>>{
                             {book.first_sheet, 1}, {book.first_sheet, 7}, {second, 4}}));
    std::vector<std::string> settings;
    // Sheet ids are only known at run time, so each is replaced by a short tag and the expected
    // list can be written literally.
    for (auto const& setting : extras->sheet_settings)
        settings.push_back(setting.sheet_id == second ? "2:" + setting.key : "1:" + setting.key);
    // Within a sheet the settings come sorted by key: "zoom" was set before "comments" but follows
    // it here. "merges" was set before both, yet ends last because its sheet does.
    EXPECT_EQ(settings, (std::vector<std::string>{"1:comments", "1:zoom", "2:merges"}));
    // An empty sheet list is a success with nothing in it, not an error.
    EXPECT_TRUE(collect_sheet_extras(conn, {})->cell_metadata.empty());
}

TEST(TabrioWorkbookExtras, PayloadTextWritesOptionalListsOnlyWhenPresent) {
    SnapshotPayload payload;
    payload.spreadsheet.id = "w";
    payload.spreadsheet.name = "Classeur";
    auto older = write_snapshot_payload_json(payload);
    ASSERT_TRUE(older);
    // The ordered parser keeps keys as they stand in the text, so the checks on keys_of also fix
    // the order in which they are written. A plain json object would sort them.
    auto parsed = nlohmann::ordered_json::parse(*older);
    EXPECT_EQ(keys_of(parsed), (std::vector<std::string>{"spreadsheet", "sheets", "cells"}));
    // Neither the id nor the name holds a space, so one found here could only come from
    // indentation or separators.
    EXPECT_EQ(older->find(' '), std::string::npos);

    // This makes the list present but empty, which differs from absent: it must be written as []
    // rather than left out.
    payload.cell_metadata.emplace();
    payload.sheet_settings = std::vector<SnapshotSheetSetting>{{"f", "zoom", "{\"v\": 2}"}};
    payload.spreadsheet_settings.emplace();
    auto current = nlohmann::ordered_json::parse(write_snapshot_payload_json(payload).value());
    EXPECT_EQ(keys_of(current), (std::vector<std::string>{"spreadsheet", "sheets", "cells", "cell_metadata",
                                                          "sheet_settings", "spreadsheet_settings"}));
    EXPECT_EQ(current["cell_metadata"], ordered::array());
    // The setting's value travels as a JSON string, not as a nested object, so its inner space
    // survives although the text around it is compact.
    EXPECT_EQ(current["sheet_settings"][0]["value_json"], "{\"v\": 2}");
    EXPECT_EQ(keys_of(current["sheet_settings"][0]), (std::vector<std::string>{"sheet_id", "key", "value_json"}));

    // The byte 0xff cannot occur in valid UTF-8, so the name cannot be serialized. The failure
    // must come back as an error value carrying the prefix checked below.
    payload.spreadsheet.name = "\xff";
    auto broken = write_snapshot_payload_json(payload);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message.starts_with("serialize snapshot: ")) << broken.error().message;
}
