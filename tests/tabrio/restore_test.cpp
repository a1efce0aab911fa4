// Restoring a workbook version: the workbook comes back as the version recorded it, in one
// transaction, always into the version row's workbook.
#include "tabrio_factory.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Records the workbook as it stands and returns the version's id. What a test changes before this
// call is in the version; what it changes afterwards is what the restore has to undo or keep.
std::string take_version(SessionFixture& s, std::string const& workbook) {
    return s.ok("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", workbook}}}})["id"];
}

std::vector<std::string> sheet_names(SessionFixture& s, std::string const& workbook) {
    std::vector<std::string> names;
    for (auto const& sheet : s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", workbook}}))
        names.push_back(sheet["name"]);
    return names;
}

// Overwrites the stored payload directly, to build versions the commands would not write. The
// function returns void because ASSERT_TRUE needs that; a failure there leaves this helper but
// does not stop the calling test.
void set_payload(SessionFixture& s, std::string const& version, std::string const& payload) {
    auto conn = s.conn();
    ASSERT_TRUE(conn.execute("UPDATE tabrio_spreadsheet_snapshots SET payload_json = :p WHERE id = :id",
                             {{":p", payload}, {":id", version}}));
}

// The version must exist: the row and its value are used without a check.
std::string payload_text(SessionFixture& s, std::string const& version) {
    auto conn = s.conn();
    return conn.query_one("SELECT payload_json FROM tabrio_spreadsheet_snapshots WHERE id = :id", {{":id", version}})
        ->get<std::string>(0)
        .value();
}

} // namespace

TEST(TabrioRestore, BringsBackSheetsCellsFormattingSettingsAndName) {
    SessionFixture s;
    auto book = make_workbook(s, "Avant");
    auto kept = add_sheet(s, book.id, "Gardée");
    s.ok("cmd_tabrio_set_sheet_color", {{"sheetId", kept}, {"colorId", 4}});
    put_cells(s, kept, {{2, 1, "ancien"}});
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata", {{"sheet_id", kept}, {"row", 2}, {"col", 1}, {"font_style", "italic"}}}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", kept}, {"key", "frozen"}, {"valueJson", "{\"rows\":1}"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", book.id}, {"key", "theme"}, {"valueJson", "1"}});
    auto version = take_version(s, book.id);

    // From here on each change touches something different: name, description, a deleted sheet, a
    // new sheet with a cell, a cell in a sheet that stays, a changed setting and a new one.
    s.ok("cmd_tabrio_update_spreadsheet",
         {{"id", book.id}, {"patch", {{"name", "Après"}, {"description", "gardée telle quelle"}}}});
    s.ok("cmd_tabrio_delete_sheet", {{"sheetId", kept}});
    auto added = add_sheet(s, book.id, "Nouvelle");
    put_cells(s, added, {{0, 0, "disparaîtra"}});
    put_cells(s, book.first_sheet, {{5, 5, "aussi"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", book.id}, {"key", "theme"}, {"valueJson", "2"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", book.id}, {"key", "extra"}, {"valueJson", "3"}});

    auto restored = s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    EXPECT_EQ(restored["name"], "Avant");
    // The name goes back to the recorded one but the description does not: the text written after
    // the version stays.
    EXPECT_EQ(restored["description"], "gardée telle quelle");
    EXPECT_EQ(sheet_names(s, book.id), (std::vector<std::string>{"Feuille 1", "Gardée"}));
    auto sheet = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", book.id}})[1];
    // The deleted sheet returns under its old id, so whatever refers to that id fits again.
    EXPECT_EQ(sheet["id"], kept);
    EXPECT_EQ(sheet["color_id"], 4);
    EXPECT_EQ(cells_of(s, kept), (std::vector<std::tuple<int64_t, int64_t, std::string>>{{2, 1, "ancien"}}));
    // The version held no cells for this sheet, so the one added later at (5, 5) is removed and
    // not merged in.
    EXPECT_TRUE(cells_of(s, book.first_sheet).empty());
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", kept}})[0]["font_style"], "italic");
    EXPECT_EQ(s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", kept}})[0]["value_json"], "{\"rows\":1}");
    auto settings = s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", book.id}});
    // Settings are replaced as a set: "theme" is back at 1 and "extra", unknown to the version, is
    // gone.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]["value_json"], "1");
    // The count has no condition besides the id, so the added sheet must be gone from the table
    // and not merely hidden from the list.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_sheets WHERE id = '" + added + "'"), 0);
    // The version stays after use, and the restore adds none of its own.
    EXPECT_EQ(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", book.id}}).size(), 1u);
}

TEST(TabrioRestore, NamedRangesOfRestoredSheetsStay) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto gone = add_sheet(s, book.id, "Temporaire");
    auto version = take_version(s, book.id);
    // The ranges are created after the version was taken, so any that are there at the end were
    // kept by the restore and did not come out of the payload.
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"name", "Classeur_entier"}, {"range_ref", "A1:B2"}}}});
    s.ok("cmd_tabrio_create_named_range", {{"input",
                                            {{"spreadsheet_id", book.id},
                                             {"sheet_id", book.first_sheet},
                                             {"name", "De_la_feuille"},
                                             {"range_ref", "C3"}}}});
    // This range is lost when its sheet is deleted. The restore brings the sheet back but not the
    // range.
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"sheet_id", gone}, {"name", "Perdue"}, {"range_ref", "D4"}}}});
    s.ok("cmd_tabrio_delete_sheet", {{"sheetId", gone}});
    // This sheet is not in the version, so the restore removes it, and the range created on it
    // goes with it.
    auto again = add_sheet(s, book.id, "Ajoutée");
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"sheet_id", again}, {"name", "Nouvelle"}, {"range_ref", "E5"}}}});

    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    std::vector<std::string> names;
    for (auto const& range : s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", book.id}}))
        names.push_back(range["name"]);
    // Sorting keeps the check on which ranges are left, apart from the order the command lists
    // them in.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Classeur_entier", "De_la_feuille"}));
}

TEST(TabrioRestore, TheVersionRowNamesTheWorkbookWhateverThePayloadSays) {
    SessionFixture s;
    auto target = make_workbook(s, "Cible");
    auto other = make_workbook(s, "Autre");
    put_cells(s, other.first_sheet, {{0, 0, "à ne pas toucher"}});
    auto version = take_version(s, target.id);
    auto payload = json::parse(payload_text(s, version));
    // The other workbook's id is put both in the workbook record and in the first sheet's record.
    // If either were believed, the restore would write into, or clear, a workbook the version does
    // not belong to.
    payload["spreadsheet"]["id"] = other.id;
    payload["sheets"][0]["spreadsheet_id"] = other.id;
    set_payload(s, version, payload.dump());

    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    EXPECT_EQ(sheet_names(s, target.id), (std::vector<std::string>{"Feuille 1"}));
    // The other workbook still has its cell and its single sheet, so nothing was cleared or added
    // there.
    EXPECT_EQ(cells_of(s, other.first_sheet).size(), 1u);
    EXPECT_EQ(sheet_names(s, other.id), (std::vector<std::string>{"Feuille 1"}));
}

// A version may hold a cell longer than any write now accepts: it is refused whole.
TEST(TabrioRestore, AVersionHoldingAnOverlongCellIsRefusedAndChangesNothing) {
    SessionFixture s;
    auto book = make_workbook(s);
    put_cells(s, book.first_sheet, {{0, 0, "gardée"}});
    auto version = take_version(s, book.id);
    auto payload = json::parse(payload_text(s, version));
    // One byte over 128 * 1024 = 131072. Only the formatted text is too long; the value itself
    // stays "gardée", so both texts of a cell have to be measured.
    payload["cells"][0]["formatted_value"] = std::string(131'073, 'f');
    set_payload(s, version, payload.dump());
    // This cell is newer than the version, so it would vanish if the restore cleared the sheet
    // before refusing and did not undo that.
    put_cells(s, book.first_sheet, {{1, 1, "après"}});
    EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", version}}),
              invalid("cell formatted_value too long (131073 bytes, max 131072 bytes of UTF-8)"));
    EXPECT_EQ(cells_of(s, book.first_sheet),
              (std::vector<std::tuple<int64_t, int64_t, std::string>>{{0, 0, "gardée"}, {1, 1, "après"}}));
}

TEST(TabrioRestore, OlderPayloadKeepsCurrentExtrasOfSheetsItHas) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto version = take_version(s, book.id);
    auto payload = json::parse(payload_text(s, version));
    // Three forms of a payload without these parts: two keys are missing and one is null. Both
    // mean that nothing was recorded about them, which is not the same as recording that there was
    // nothing.
    payload.erase("cell_metadata");
    payload["sheet_settings"] = nullptr;
    payload.erase("spreadsheet_settings");
    set_payload(s, version, payload.dump());
    auto extra = add_sheet(s, book.id, "Hors version");
    // Both sheets get the same formatting and setting, so what happens to them depends only on
    // whether the version has the sheet.
    for (auto const& sheet : {book.first_sheet, extra}) {
        s.ok("cmd_tabrio_set_cell_metadata",
             {{"metadata", {{"sheet_id", sheet}, {"row", 0}, {"col", 0}, {"text_align", "center"}}}});
        s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", sheet}, {"key", "zoom"}, {"valueJson", "2"}});
    }
    s.ok("cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", book.id}, {"key", "python_script"}, {"valueJson", "\"x\""}});

    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    EXPECT_EQ(s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", book.first_sheet}}).size(), 1u);
    EXPECT_EQ(s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", book.first_sheet}}).size(), 1u);
    // One row in the whole table: the first sheet keeps its formatting, and the formatting of the
    // sheet outside the version went with that sheet.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_cell_metadata"), 1);
    // The workbook's own setting stays as well, because the payload has no list to replace it
    // with.
    EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", book.id}}).size(), 1u);
}

TEST(TabrioRestore, AFailingRowLeavesTheWorkbookAsItWas) {
    SessionFixture s;
    auto book = make_workbook(s, "Intact");
    auto version = take_version(s, book.id);
    // The version was taken while the sheet was empty. A restore that went through, or stopped
    // after clearing, would leave 0 cells, so the 1 expected at the end shows the old state.
    put_cells(s, book.first_sheet, {{0, 0, "présent"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting", {{"spreadsheetId", book.id}, {"key", "theme"}, {"valueJson", "1"}});
    auto payload = json::parse(payload_text(s, version));
    // The new name is in both broken payloads; if it showed up afterwards, the workbook row would
    // have been written and not undone.
    payload["spreadsheet"]["name"] = "Jamais";

    // Each fault goes into its own copy, so the second attempt fails for its own reason and not
    // because of the orphan cell.
    auto orphan = payload;
    orphan["cells"].push_back({{"sheet_id", "feuille_inexistante"},
                               {"row", 0},
                               {"col", 0},
                               {"value", "x"},
                               {"formatted_value", nullptr},
                               {"data_type", "text"},
                               {"created_at", 1},
                               {"updated_at", 1}});
    set_payload(s, version, orphan.dump());
    EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", version}})["kind"], "DatabaseError");

    // The first setting is good and the second is refused, so one that could already be written
    // must be undone along with the rest.
    auto refused_setting = payload;
    refused_setting["spreadsheet_settings"] =
        json::array({{{"key", "ok"}, {"value_json", "1"}}, {{"key", "Refusée"}, {"value_json", "1"}}});
    set_payload(s, version, refused_setting.dump());
    EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", version}}),
              invalid("setting key must match ^[a-z_]{1,40}$"));

    // Checked after both attempts: the cell, the "theme" setting and the name are those from
    // before the first one.
    EXPECT_EQ(cells_of(s, book.first_sheet).size(), 1u);
    EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", book.id}}).size(), 1u);
    EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet", {{"id", book.id}})["spreadsheet"]["name"], "Intact");
}

// Many cells go in by one statement: a refused one among them gives the reason it gives
// alone, the first in the payload's order, and leaves nothing written.
TEST(TabrioRestore, ARefusedCellAmongManyGivesItsOwnReason) {
    SessionFixture s;
    auto book = make_workbook(s, "Intact");
    auto version = take_version(s, book.id);
    put_cells(s, book.first_sheet, {{0, 0, "présent"}});
    auto good = json::parse(payload_text(s, version));
    // Every record has column 0, so two cells collide exactly when they share sheet and row.
    auto cell = [&](std::string const& sheet, int64_t row) {
        return json{{"sheet_id", sheet},          {"row", row},          {"col", 0},        {"value", "v"},
                    {"formatted_value", nullptr}, {"data_type", "text"}, {"created_at", 1}, {"updated_at", 1}};
    };
    // Builds 300 good cells whose index equals their row, then replaces the ones at the given
    // positions. Nothing is inserted, so the count stays 300: a fault at 70 with row 5 repeats the
    // cell at index 5.
    auto with_cells = [&](std::vector<std::pair<size_t, json>> const& faults) {
        auto payload = good;
        payload["cells"] = json::array();
        for (int64_t row = 0; row < 300; ++row)
            payload["cells"].push_back(cell(book.first_sheet, row));
        for (auto const& [at, replaced] : faults)
            payload["cells"][at] = replaced;
        return payload.dump();
    };
    // These are the texts SQLite gives, and they are compared whole: renaming the table or a
    // column of its key changes the expected answer.
    std::string const repeated = "UNIQUE constraint failed: tabrio_cells.sheet_id, tabrio_cells.row, tabrio_cells.col";
    std::string const orphan = "FOREIGN KEY constraint failed";
    // The repeated cells sit at different depths, 70 and 298, so the reason must not depend on
    // where in a batch the bad cell falls. The third case has two faults, and the one at 130 must
    // win over the one at 140.
    for (auto const& [payload, reason] : std::vector<std::pair<std::string, std::string>>{
             {with_cells({{70, cell(book.first_sheet, 5)}}), repeated},
             {with_cells({{298, cell(book.first_sheet, 1)}}), repeated},
             // Alone, the cell of no sheet is refused at the end of its own statement,
             // before the repeated one after it is written.
             {with_cells({{130, cell("feuille_inexistante", 0)}, {140, cell(book.first_sheet, 3)}}), orphan},
         }) {
        set_payload(s, version, payload);
        EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", version}}),
                  (json{{"kind", "DatabaseError"}, {"message", reason}}));
        // The single cell is the one present before the restore; none of the good cells ahead of
        // the fault remain.
        EXPECT_EQ(cells_of(s, book.first_sheet).size(), 1u);
    }
    // The same 300 cells without a fault go in, so the refusals above come from the replaced
    // records alone. The existing cell at row 0 has to be cleared first, or the new row 0 would
    // collide with it.
    set_payload(s, version, with_cells({}));
    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    auto restored = cells_of(s, book.first_sheet);
    ASSERT_EQ(restored.size(), 300u);
    // Index and row agree, so the last cell is at row 299.
    EXPECT_EQ(std::get<0>(restored.back()), 299);
}

TEST(TabrioRestore, RefusesUnknownEmptyAndUnreadableVersions) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto version = take_version(s, book.id);
    // Added after the version was taken, so every refused payload below must leave exactly this
    // one cell.
    put_cells(s, book.first_sheet, {{0, 0, "présent"}});
    EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", ""}}), invalid("empty snapshot_id"));
    EXPECT_EQ(s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", "inconnue"}}), not_found("inconnue"));

    auto good = json::parse(payload_text(s, version));
    auto without_cells = good;
    without_cells.erase("cells");
    // The row is written as 1.0: a number with a decimal point is refused even though its fraction
    // is zero.
    auto fractional_row = good;
    fractional_row["cells"] = json::array({{{"sheet_id", book.first_sheet},
                                            {"row", 1.0},
                                            {"col", 0},
                                            {"data_type", "text"},
                                            {"created_at", 1},
                                            {"updated_at", 1}}});
    auto text = good.dump();
    // The text is spliced by hand because a json object holds each key once. substr(1) drops the
    // opening brace, so a second "cells" lands in front of the first.
    auto doubled = "{\"cells\":[]," + text.substr(1);
    // A key given twice inside the second of two records, and inside an object of 40 keys.
    auto cell = [&](std::string const& extra) {
        return "{\"sheet_id\":\"" + book.first_sheet + "\",\"row\":1,\"col\":0," + extra +
               "\"data_type\":\"text\",\"created_at\":1,\"updated_at\":1}";
    };
    std::string many_keys;
    for (int i = 0; i < 40; ++i)
        many_keys += "\"x" + std::to_string(i) + "\":0,";
    // Puts raw text in place of the empty cell list, so that repeated keys inside a record
    // survive. dump() without indentation writes no spaces, so the 10 characters of "cells":[] are
    // found as written and skipped by at + 10.
    auto with_cells = [&](std::string const& cells) {
        auto no_cells = good;
        no_cells["cells"] = json::array();
        auto written = no_cells.dump();
        auto at = written.find("\"cells\":[]");
        return written.substr(0, at) + "\"cells\":[" + cells + "]" + written.substr(at + 10);
    };
    // The first record is clean and the second gives "col" twice, so checking only the first
    // record, or only the outer object, would miss it.
    auto doubled_in_record = with_cells(cell("") + "," + cell("\"col\":2,"));
    // "x7" comes once among the 40 keys and again after them, with the other 39 names given once.
    auto doubled_among_many = with_cells(cell(many_keys + "\"x7\":1,"));
    // Each payload is paired with a fragment the message must contain, since the parser's words
    // around it are not fixed here.
    for (auto const& [payload, reason] :
         std::vector<std::pair<std::string, std::string>>{{without_cells.dump(), "missing field `cells`"},
                                                          {fractional_row.dump(), "`row`"},
                                                          {doubled, "duplicate field `cells`"},
                                                          {doubled_in_record, "duplicate field `col`"},
                                                          {doubled_among_many, "duplicate field `x7`"},
                                                          {text + " x", "parse error"}}) {
        set_payload(s, version, payload);
        auto error = s.error("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
        // The fault lies in stored data and not in the caller's arguments, so the kind is
        // "Internal" and not that of an invalid argument.
        EXPECT_EQ(error["kind"], "Internal");
        std::string message = error["message"];
        EXPECT_TRUE(message.starts_with("parse snapshot payload: ")) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        // The payload is read in full before anything is cleared or, failing that, the clearing is
        // undone: the cell is still there after each refusal.
        EXPECT_EQ(cells_of(s, book.first_sheet).size(), 1u) << reason;
    }

    // A cell record without "value" is read as a cell with no value.
    auto no_value = good;
    no_value["cells"] = json::array({{{"sheet_id", book.first_sheet},
                                      {"row", 1},
                                      {"col", 0},
                                      {"data_type", "text"},
                                      {"created_at", 1},
                                      {"updated_at", 1}}});
    set_payload(s, version, no_value.dump());
    s.ok("cmd_tabrio_restore_snapshot", {{"snapshotId", version}});
    // The count covers the whole table, so the restored cell is stored with NULL and not with an
    // empty text.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_cells WHERE value IS NULL"), 1);
}
