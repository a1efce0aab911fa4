// Duplicating a workbook: a faithful copy under a new name, made in one transaction, whose
// charts draw from its own sheets.
#include "tabrio_factory.h"

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;

namespace {

// Keys in extra overwrite id and name as well as adding to them, since update replaces a key
// already present; requestId is passed this way. The call goes through s.ok, so tests that expect
// a refusal call s.error themselves.
json duplicate(SessionFixture& s, std::string const& id, std::string const& name, json extra = json::object()) {
    json args = {{"id", id}, {"name", name}};
    args.update(extra);
    return s.ok("cmd_tabrio_duplicate_spreadsheet", args);
}

// The query has no tenant or workbook condition, so a half-made copy would raise the count
// whatever id or name it had.
int64_t workbooks(SessionFixture& s) { return count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"); }

} // namespace

TEST(TabrioDuplicate, CopiesSheetsContentFormattingAndSettings) {
    SessionFixture s;
    auto book = make_workbook(s, "Source");
    s.ok("cmd_tabrio_update_spreadsheet", {{"id", book.id}, {"patch", {{"description", "décrit"}}}});
    auto second = add_sheet(s, book.id, "Données");
    // The two added sheets share one name, so the copy has to keep sheets apart by position and
    // id; matching them by name would mix up their contents.
    auto third = add_sheet(s, book.id, "Données");
    s.ok("cmd_tabrio_set_sheet_dimensions", {{"sheetId", second}, {"rowCount", 5000}, {"colCount", 40}});
    s.ok("cmd_tabrio_set_sheet_color", {{"sheetId", second}, {"colorId", 3}});
    s.ok("cmd_tabrio_set_sheet_color_hex", {{"sheetId", third}, {"colorHex", "#123456"}});
    // The active sheet is the second one, so the check on the copy cannot pass merely because the
    // first sheet was picked.
    s.ok("cmd_tabrio_set_active_sheet", {{"spreadsheetId", book.id}, {"sheetId", second}});
    put_cells(s, second, {{0, 0, "12"}, {3, 30, "=A1*2"}});
    // This formatting sits at (9, 9), where no value is ever written, so it is copied only if
    // formatting is read apart from the cells.
    s.ok("cmd_tabrio_set_cell_metadata",
         {{"metadata",
           {{"sheet_id", third}, {"row", 9}, {"col", 9}, {"bg_color_hex", "#FFEEDD"}, {"number_format", "percent"}}}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", second}, {"key", "frozen"}, {"valueJson", "{\"rows\":2}"}});
    s.ok("cmd_tabrio_set_spreadsheet_setting",
         {{"spreadsheetId", book.id}, {"key", "python_script"}, {"valueJson", "\"print()\""}});
    // The named range and the version below are made on the source so that the empty lists
    // expected at the end mean they were left behind, not that there was nothing to copy.
    s.ok("cmd_tabrio_create_named_range",
         {{"input", {{"spreadsheet_id", book.id}, {"name", "plage"}, {"range_ref", "A1"}}}});
    s.ok("cmd_tabrio_create_snapshot", {{"input", {{"spreadsheet_id", book.id}}}});

    auto copy = duplicate(s, book.id, "  Copie  ");
    EXPECT_EQ(copy["name"], "Copie");
    EXPECT_EQ(copy["description"], "décrit");
    // A copy counts as opened from the moment it is made.
    EXPECT_FALSE(copy["last_opened_at"].is_null());
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", copy["id"]}});
    ASSERT_EQ(sheets.size(), 3u);
    std::vector<std::string> names;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Positions are numbered from 0 without gaps, and the checks below rely on that: sheets[1]
        // is the copy of second and sheets[2] the copy of third.
        EXPECT_EQ(sheets[i]["order_index"], i);
        names.push_back(sheets[i]["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Feuille 1", "Données", "Données"}));
    // The active sheet must be one of the copy's own, so the id stored in the source has to be
    // mapped to the new sheet at the same position, not carried over.
    EXPECT_EQ(copy["active_sheet_id"], sheets[1]["id"]);
    EXPECT_EQ(sheets[1]["row_count"], 5000);
    EXPECT_EQ(sheets[1]["col_count"], 40);
    EXPECT_EQ(sheets[1]["color_id"], 3);
    EXPECT_EQ(sheets[2]["color_hex"], "#123456");
    // The formula arrives as its text, "=A1*2", at the same row and column.
    EXPECT_EQ(cells_of(s, sheets[1]["id"]),
              (std::vector<std::tuple<int64_t, int64_t, std::string>>{{0, 0, "12"}, {3, 30, "=A1*2"}}));
    EXPECT_TRUE(cells_of(s, sheets[2]["id"]).empty());
    auto formatting = s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", sheets[2]["id"]}});
    ASSERT_EQ(formatting.size(), 1u);
    EXPECT_EQ(formatting[0]["number_format"], "percent");
    EXPECT_EQ(s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", sheets[1]["id"]}})[0]["value_json"], "{\"rows\":2}");
    // The stored value is JSON text, so the quotes around print() belong to it and must survive.
    EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", copy["id"]}})[0]["value_json"],
              "\"print()\"");
    EXPECT_EQ(s.ok("cmd_tabrio_list_named_ranges", {{"spreadsheetId", copy["id"]}}), ordered::array());
    EXPECT_EQ(s.ok("cmd_tabrio_list_snapshots", {{"spreadsheetId", copy["id"]}}), ordered::array());
}

TEST(TabrioDuplicate, ChartsOfTheCopyDrawFromTheCopysSheets) {
    SessionFixture s;
    auto book = make_workbook(s);
    auto chart = add_sheet(s, book.id, "Graphique");
    // One definition naming the source's first sheet is stored in two places: in a cell of the
    // chart sheet after a marker, and inside the "charts" setting of the first sheet. The copy has
    // to rewrite the sheet id in both.
    std::string definition =
        "{\"type\":\"bar\",\"source\":{\"sheetId\":\"" + book.first_sheet + "\",\"range\":\"A1:B4\"}}";
    put_cells(s, chart, {{0, 0, "__VARELIX_CHART_V1__:" + definition}});
    s.ok("cmd_tabrio_set_sheet_setting", {{"sheetId", book.first_sheet},
                                          {"key", "charts"},
                                          {"valueJson", "[{\"id\":\"g\",\"config\":" + definition + "}]"}});

    auto copy = duplicate(s, book.id, "Copie");
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", copy["id"]}});
    std::string own_first = sheets[0]["id"];
    auto chart_text = std::get<2>(cells_of(s, sheets[1]["id"])[0]);
    // Both halves are needed: finding the new id shows the reference was rewritten, and not
    // finding the old one shows that no trace of the source is left in the text.
    EXPECT_NE(chart_text.find(own_first), std::string::npos);
    EXPECT_EQ(chart_text.find(book.first_sheet), std::string::npos);
    std::string charts = s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", own_first}})[0]["value_json"];
    EXPECT_NE(charts.find(own_first), std::string::npos);
    EXPECT_EQ(charts.find(book.first_sheet), std::string::npos);
}

TEST(TabrioDuplicate, AGivenNameOverTheLimitIsRefusedNotCut) {
    SessionFixture s;
    auto book = make_workbook(s);
    std::string name = "B";
    // The limit is in bytes, not letters. "B" and 100 times "é" make 101 letters but 1 + 2 * 100 =
    // 201 bytes, one too many.
    while (name.size() < 200)
        name += "é"; // 1 + 2k bytes: 201 at the end
    EXPECT_EQ(name.size(), 201u);
    EXPECT_EQ(s.error("cmd_tabrio_duplicate_spreadsheet", {{"id", book.id}, {"name", "  " + name + "  "}}),
              invalid("name too long (max 200)"));
    EXPECT_EQ(workbooks(s), 1);

    // Without the "B", 100 letters of two bytes give exactly 200. With the space and the line
    // break around it the argument is 202 bytes long, so it passes only if trimming comes before
    // measuring.
    name.erase(0, 1); // 200 bytes, spaces around it trimmed
    EXPECT_EQ(duplicate(s, book.id, " " + name + "\n")["name"], name);
    EXPECT_EQ(workbooks(s), 2);
}

TEST(TabrioDuplicate, RefusalsLeaveNoWorkbookBehind) {
    SessionFixture s;
    auto book = make_workbook(s);
    // Read before the first refusal, because a refused copy must not mark the source as opened
    // either.
    auto opened_before = s.ok("cmd_tabrio_list_spreadsheets")[0]["last_opened_at"];
    EXPECT_EQ(s.error("cmd_tabrio_duplicate_spreadsheet", {{"id", book.id}, {"name", "   "}}),
              invalid("spreadsheet name must not be empty"));
    EXPECT_EQ(s.ok("cmd_tabrio_list_spreadsheets")[0]["last_opened_at"], opened_before);
    EXPECT_EQ(s.error("cmd_tabrio_duplicate_spreadsheet", {{"id", ""}, {"name", "x"}}), invalid("empty id"));
    EXPECT_EQ(s.error("cmd_tabrio_duplicate_spreadsheet", {{"id", "inconnu"}, {"name", "x"}}),
              not_found("spreadsheet inconnu"));

    // A stored setting the writer's checks refuse stops the copy half way: nothing of it stays.
    put_cells(s, book.first_sheet, {{0, 0, "copiée puis annulée"}});
    // The row is written by SQL because the command would refuse this key for its capital, its
    // accent and its hyphen.
    auto conn = s.conn();
    ASSERT_TRUE(conn.execute("INSERT INTO tabrio_spreadsheet_settings (tenant_id, spreadsheet_id, key, value_json, "
                             "updated_at) VALUES (:thex, :id, 'Clé-invalide', '1', 0)",
                             {{":id", book.id}}));
    // The request carries an id that is used again below, to see what a failed call leaves behind
    // under it.
    EXPECT_EQ(s.error("cmd_tabrio_duplicate_spreadsheet", {{"id", book.id}, {"name", "x"}, {"requestId", "dup-1"}}),
              invalid("setting key must match ^[a-z_]{1,40}$"));
    EXPECT_EQ(workbooks(s), 1);
    // The one cell left is the source's own; a copied cell that outlived the failure would make it
    // 2.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_cells"), 1);

    ASSERT_TRUE(conn.execute("DELETE FROM tabrio_spreadsheet_settings"));
    // The same requestId now succeeds, so the earlier failure was not kept as its answer. The next
    // call with it returns the first copy again, and the count stays at the source plus one.
    auto first = duplicate(s, book.id, "x", {{"requestId", "dup-1"}});
    EXPECT_EQ(duplicate(s, book.id, "x", {{"requestId", "dup-1"}}), first);
    EXPECT_EQ(workbooks(s), 2);
    // An id of 65 characters is accepted but does not tie the two calls together: each makes a
    // copy, 2 + 2 = 4. The copies also share the name "x", so workbook names need not be unique.
    duplicate(s, book.id, "x", {{"requestId", std::string(65, 'r')}});
    duplicate(s, book.id, "x", {{"requestId", std::string(65, 'r')}});
    EXPECT_EQ(workbooks(s), 4);
}
