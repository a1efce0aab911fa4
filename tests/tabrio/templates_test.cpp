// Templates: the registry reader, the address reader, the listing for the gallery, and
// workbooks made from every shipped template, checked against the registry. The made
// workbooks are also written out for the formula engine's check of the front end
// (web/src/formula/templates.created.test.ts), run after these tests by `make test`.
#include "tabrio_factory.h"

#include "tabrio/templates/instantiate.h"
#include "tabrio/templates/registry.h"

#include <cstdlib>
#include <fstream>
#include <map>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::testing::tabrio;
using namespace varelix::tabrio;

namespace {

// Gives the text creation should have stored. Only markers numbered below `visible` are resolved,
// and a marker for a later sheet stays as written: with visible = 1, "{{sheet:0}}" becomes ids[0]
// while "{{sheet:1}}" is kept. Day placeholders are resolved last, over the whole text.
std::string replaced(std::string text, std::vector<std::string> const& ids, size_t visible) {
    for (size_t j = 0; j < visible && j < ids.size(); ++j) {
        std::string marker = "{{sheet:" + std::to_string(j) + "}}";
        // The search resumes after the id just inserted, so inserted text is not scanned again and
        // several markers for one sheet in the same text are all replaced.
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + ids[j].size()))
            text.replace(at, marker.size(), ids[j]);
    }
    return with_days(text, local_today());
}

// Turns a zero-based column into its letters. The letters have no zero digit, so the column is
// first made one-based and each step takes one off before dividing. Column 26 becomes 27, gives
// 'A', leaves 1, gives 'A' again: "AA". Column 51 gives 'Z', then 'A' in front: "AZ".
std::string column_letters(int64_t col) {
    std::string letters;
    for (++col; col > 0; col = (col - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (col - 1) % 26));
    return letters;
}

// An unset optional becomes JSON null, so it compares equal to the null that the commands answer
// for a field the template leaves out.
template <typename T>
json or_null(std::optional<T> const& value) {
    return value ? json(*value) : json(nullptr);
}

// Checks one created workbook against its template and answers it in the form the formula
// check reads: {"template", "sheets": [{"id", "name", "cells": [[address, value, type]]}]}.
json check_created(SessionFixture& s, TemplateDefinition const& definition, json const& workbook) {
    // Sheets are matched to the definition by position, so the listing must come back in the
    // template's own order.
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", workbook["id"]}});
    EXPECT_EQ(sheets.size(), definition.sheets.size()) << definition.id;
    // The loop below indexes definition.sheets by the listing's positions, so a differing count
    // has to stop here. The null answered takes this workbook's place in the written file.
    if (sheets.size() != definition.sheets.size())
        return nullptr;
    EXPECT_EQ(workbook["active_sheet_id"], sheets[0]["id"]) << definition.id;
    EXPECT_EQ(workbook["description"], definition.description_fr);
    // The ids are gathered before any sheet is checked, because cells and settings name sheets by
    // number and the expected text needs the ids creation gave them.
    std::vector<std::string> ids;
    for (auto const& sheet : sheets)
        ids.push_back(sheet["id"]);
    json out = {{"template", definition.id}, {"sheets", json::array()}};
    for (size_t i = 0; i < sheets.size(); ++i) {
        auto const& expected = definition.sheets[i];
        auto const& sheet = sheets[i];
        EXPECT_EQ(sheet["name"], expected.name);
        EXPECT_EQ(sheet["order_index"], i);
        EXPECT_EQ(sheet["row_count"], 1000);
        EXPECT_EQ(sheet["color_id"], or_null(expected.color_id)) << expected.name;

        // Both sides are keyed by (row, col), so the comparison does not depend on the order of
        // the template's cells or of the listing. If a template gives one address twice, the later
        // cell is the one expected.
        std::map<std::pair<int64_t, int64_t>, json> wanted_cells;
        for (auto const& cell : expected.cells) {
            auto at = parse_a1_address(cell.address);
            EXPECT_TRUE(at) << cell.address;
            // Passing i means a cell can name earlier sheets only: on sheet 2, markers 0 and 1 are
            // resolved, while a marker for sheet 2 itself would be expected unchanged.
            wanted_cells[*at] = {replaced(cell.value, ids, i), cell.data_type};
        }
        json created_cells = json::array();
        std::map<std::pair<int64_t, int64_t>, json> stored_cells;
        for (auto const& cell : s.ok("cmd_tabrio_list_cells", {{"sheetId", sheet["id"]}})) {
            stored_cells[{cell["row"], cell["col"]}] = {cell["value"], cell["data_type"]};
            // Stored rows are zero-based and addresses one-based, hence the + 1: row 9, column 26
            // is written as "AA10".
            created_cells.push_back({column_letters(cell["col"]) + std::to_string(cell["row"].get<int64_t>() + 1),
                                     cell["value"], cell["data_type"]});
        }
        EXPECT_EQ(stored_cells, wanted_cells) << definition.id << " / " << expected.name;

        // Each format is a plain array of eight values, compared by position. The two lists below
        // must keep the same field order, and a field added to one has to be added to the other at
        // the same place.
        std::map<std::pair<int64_t, int64_t>, json> wanted_formats, stored_formats;
        for (auto const& m : expected.metadata)
            wanted_formats[*parse_a1_address(m.address)] = {
                or_null(m.color_id),    or_null(m.bg_color_id), or_null(m.color_hex),  or_null(m.bg_color_hex),
                or_null(m.font_weight), or_null(m.font_style),  or_null(m.text_align), or_null(m.number_format)};
        for (auto const& m : s.ok("cmd_tabrio_get_cell_metadata", {{"sheetId", sheet["id"]}}))
            stored_formats[{m["row"], m["col"]}] = {m["color_id"],     m["bg_color_id"],  m["color_hex"],
                                                    m["bg_color_hex"], m["font_weight"],  m["font_style"],
                                                    m["text_align"],   m["number_format"]};
        EXPECT_EQ(stored_formats, wanted_formats) << definition.id << " / " << expected.name;

        std::map<std::string, std::string> wanted_settings, stored_settings;
        // Settings see one sheet more than cells do: i + 1 includes the sheet itself, so a chart
        // kept in a sheet's settings can name its own sheet. On sheet 0, "{{sheet:0}}" is resolved
        // in a setting but not in a cell.
        for (auto const& setting : expected.settings)
            wanted_settings[setting.key] = replaced(setting.value_json, ids, i + 1);
        for (auto const& setting : s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", sheet["id"]}}))
            stored_settings[setting["key"]] = setting["value_json"];
        EXPECT_EQ(stored_settings, wanted_settings) << definition.id << " / " << expected.name;
        // The cells handed on are those read back from the store, not the template's, so the
        // formula check works on what was really created.
        out["sheets"].push_back({{"id", sheet["id"]}, {"name", sheet["name"]}, {"cells", created_cells}});
    }
    // This holds for the templates that carry a python_script too: creating the workbook leaves no
    // workbook setting behind.
    EXPECT_EQ(s.ok("cmd_tabrio_get_spreadsheet_settings", {{"spreadsheetId", workbook["id"]}}), ordered::array());
    return out;
}

} // namespace

// Answers are zero-based (row, column) pairs. Letters count in base 26 from A = 1, so "AA10" is 26
// + 1 - 1 = column 26 and row 10 - 1 = 9. Outer blanks, small letters and a single plus sign
// before the digits are accepted. Row 0, inner blanks, trailing letters and a row number too big
// for 64 bits give no address.
TEST(TabrioTemplates, AddressesReadAsRowAndColumn) {
    using Cell = std::optional<std::pair<int64_t, int64_t>>;
    for (auto const& [text, expected] :
         std::vector<std::pair<std::string, Cell>>{{"A1", std::pair{0, 0}},
                                                   {"b3", std::pair{2, 1}},
                                                   {" AA10 ", std::pair{9, 26}},
                                                   {"A+5", std::pair{4, 0}},
                                                   {"AZ1", std::pair{0, 51}},
                                                   {"BA2", std::pair{1, 52}},
                                                   {"A0", std::nullopt},
                                                   {"A-1", std::nullopt},
                                                   {"1A", std::nullopt},
                                                   {"A", std::nullopt},
                                                   {"", std::nullopt},
                                                   {"A1B", std::nullopt},
                                                   {"A 1", std::nullopt},
                                                   {"A+", std::nullopt},
                                                   {"A++1", std::nullopt},
                                                   {"A99999999999999999999", std::nullopt}})
        EXPECT_EQ(parse_a1_address(text), expected) << text;
}

// The day is fixed so that the results can be worked out by hand. From 15 March, 16 days reach the
// end of the month, then 30, 31 and 30 for April to June make 107, and the 12 left of 119 give 12
// July. Month and day are written without leading zeros, as arguments of DATE.
TEST(TabrioTemplates, DayPlaceholdersCountFromTheCreationDay) {
    using namespace std::chrono;
    sys_days const day = 2026y / March / 15;
    for (auto const& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"=DATE({{day:+119}})", "=DATE(2026,7,12)"},
             {"=DATE({{day:-13}})", "=DATE(2026,3,2)"},
             {"=DATE({{day:0}})&DATE({{day:17}})", "=DATE(2026,3,15)&DATE(2026,4,1)"},
             {"=DATE({{day:+400}})", "=DATE(2027,4,19)"},
             // Not a whole number of days: left as written.
             {"{{day:}} {{day:1.5}} {{day:x}} {{day:+-1}} {{day:3", "{{day:}} {{day:1.5}} {{day:x}} {{day:+-1}} {{day:3"},
             {"{{sheet:0}}", "{{sheet:0}}"}})
        EXPECT_EQ(with_days(text, day), expected) << text;
}

// A leading "=" makes a formula, a value that is a number from end to end makes a number, and the
// rest is text. Blanks around the digits, hexadecimal and "nan(1)" are forms that C's strtod
// accepts, so these cases hold the rule narrower than that function.
TEST(TabrioTemplates, AutoDataTypeFollowsTheValue) {
    for (auto const& [value, type] : std::vector<std::pair<std::string, std::string>>{{"=A1", "formula"},
                                                                                      {"12.5", "number"},
                                                                                      {"1e3", "number"},
                                                                                      {"-4", "number"},
                                                                                      {"+.5", "number"},
                                                                                      {"INF", "number"},
                                                                                      {"nan", "number"},
                                                                                      {"12,5", "text"},
                                                                                      {"", "text"},
                                                                                      {" 1", "text"},
                                                                                      {"1 ", "text"},
                                                                                      {"0x10", "text"},
                                                                                      {"nan(1)", "text"},
                                                                                      {"bonjour", "text"}})
        EXPECT_EQ(resolve_auto_data_type(value), type) << value;
}

TEST(TabrioTemplates, RegistryReaderIsStrict) {
    auto sheet = R"({"name":"F","cells":[],"metadata":[]})";
    // Builds a registry of one template. `extra` goes between two members, so it must be empty or
    // end with a comma.
    auto one = [&](std::string extra, std::string sheet_text) {
        return R"([{"id":"t","name_fr":"a","name_en":"b","description_fr":"c","description_en":"d","category":"finance","icon":"X",)" +
               extra + R"("sheets":[)" + sheet_text + "]}]";
    };
    // The unaltered text has to be readable first; otherwise the refusals below would prove
    // nothing about the one thing each of them changes.
    auto plain = read_template_registry(one("", sheet));
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_FALSE((*plain)[0].featured);
    EXPECT_FALSE((*plain)[0].python_script);
    EXPECT_TRUE((*plain)[0].sheets[0].settings.empty());
    // An explicit null reads like a missing member.
    EXPECT_FALSE(read_template_registry(one(R"("featured":null,"python_script":null,)", sheet))->at(0).featured);

    // In order: a sheet without metadata, a member given twice, a text where a boolean belongs, a
    // fractional colour id, and text after the closing bracket. The repeated member matters
    // because a plain nlohmann parse would accept it and keep the last value.
    for (auto const& text :
         {one("", R"({"name":"F","cells":[]})"), one(R"("icon":"Y",)", sheet), one(R"("featured":"yes",)", sheet),
          one("", R"({"name":"F","color_id":1.5,"cells":[],"metadata":[]})"), one("", sheet) + " x"}) {
        auto read = read_template_registry(text);
        EXPECT_FALSE(read) << text;
    }
    auto capital = one("", sheet);
    // The first "finance" in the text is the category's value, and the new word has the same
    // length. Only the capital differs, so categories are matched by case.
    capital.replace(capital.find("finance"), 7, "Finance");
    EXPECT_FALSE(read_template_registry(capital));
}

TEST(TabrioTemplates, ListingServesTheGalleryWithoutASession) {
    SessionFixture s;
    s.logout();
    auto listing = s.ok("cmd_tabrio_list_templates");
    ASSERT_EQ(listing.size(), 18u);
    EXPECT_EQ(keys_of(listing[0]),
              (std::vector<std::string>{"id", "name_fr", "name_en", "description_fr", "description_en", "category",
                                        "icon", "sheet_count", "python_script", "featured", "preview"}));
    std::vector<std::string> with_script, featured;
    for (auto const& t : listing) {
        // A template without a script leaves the member out instead of giving null, so its
        // presence is what is tested.
        if (t.contains("python_script"))
            with_script.push_back(t["id"]);
        if (t["featured"].get<bool>())
            featured.push_back(t["id"]);
        // The preview shows one sheet in full and puts the rest in "others": a workbook of four
        // sheets has three there.
        EXPECT_EQ(t["preview"]["others"].size() + 1, t["sheet_count"].get<size_t>());
    }
    EXPECT_EQ(with_script, (std::vector<std::string>{"suivi-de-projet", "analyse-python"}));
    EXPECT_EQ(featured, (std::vector<std::string>{"suivi-de-projet", "budget-personnel", "facture",
                                                  "planificateur-voyage", "calendrier-annuel", "analyse-python"}));
    auto const& first_sheet = listing[0]["preview"]["sheet"];
    EXPECT_EQ(keys_of(first_sheet), (std::vector<std::string>{"name", "color_id", "cells", "metadata", "settings"}));
    EXPECT_EQ(keys_of(first_sheet["metadata"][0]),
              (std::vector<std::string>{"address", "color_id", "bg_color_id", "font_weight", "font_style", "text_align",
                                        "number_format", "color_hex", "bg_color_hex"}));
    EXPECT_EQ(keys_of(listing[0]["preview"]["others"][0]), (std::vector<std::string>{"name", "cells"}));
}

TEST(TabrioTemplates, EveryTemplateMakesTheWorkbookItDescribes) {
    SessionFixture s;
    auto templates = template_registry();
    ASSERT_TRUE(templates) << templates.error().message;
    ASSERT_EQ(templates->size(), 18u);
    json made = json::array();
    for (auto const& definition : *templates) {
        // The blanks around the name must be gone from the workbook's name checked next.
        auto workbook = s.ok("cmd_tabrio_create_from_template",
                             {{"templateId", definition.id}, {"spreadsheetName", " " + definition.name_fr + " "}});
        EXPECT_EQ(workbook["name"], definition.name_fr);
        EXPECT_FALSE(workbook["last_opened_at"].is_null());
        made.push_back(check_created(s, definition, workbook));
    }
    // Without the variable the checks above still run and no file is written. With it, a file that
    // cannot be opened or written fails the test.
    if (auto const* build = std::getenv("VARELIX_BUILD_DIR")) {
        std::ofstream file(std::string(build) + "/template-workbooks.json");
        file << made.dump();
        ASSERT_TRUE(file.good());
    }
}

TEST(TabrioTemplates, ChartSheetsAndChartsNameTheirDataSheet) {
    SessionFixture s;
    auto wedding = s.ok("cmd_tabrio_create_from_template",
                        {{"templateId", "organisation-mariage"}, {"spreadsheetName", "Mariage"}});
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", wedding["id"]}});
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[2]["name"], "Budget");
    // The chart sheet keeps its chart as the text of its first cell: a fixed prefix, then JSON
    // that names the sheet the data comes from.
    auto chart = std::get<2>(cells_of(s, sheets[3]["id"])[0]);
    EXPECT_TRUE(chart.starts_with("__VARELIX_CHART_V1__:"));
    // The quotes around the id are part of the search, so the whole member value has to be the id,
    // and a marker left unresolved would not match.
    EXPECT_NE(chart.find("\"sheetId\":\"" + sheets[2]["id"].get<std::string>() + "\""), std::string::npos);

    auto budget =
        s.ok("cmd_tabrio_create_from_template", {{"templateId", "budget-personnel"}, {"spreadsheetName", "B"}});
    // This chart lives in a setting of the sheet that also holds its data, so the id it must name
    // is the sheet's own.
    std::string own = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", budget["id"]}})[0]["id"];
    // Without this flag the test would pass when the sheet has no "charts" setting, since the
    // check inside the loop would never run.
    bool found = false;
    for (auto const& setting : s.ok("cmd_tabrio_get_sheet_settings", {{"sheetId", own}}))
        if (setting["key"] == "charts") {
            found = true;
            EXPECT_NE(setting["value_json"].get<std::string>().find("\"sheetId\":\"" + own + "\""), std::string::npos);
        }
    EXPECT_TRUE(found);
}

TEST(TabrioTemplates, CreationRefusalsAndMemo) {
    SessionFixture s;
    // Both arguments are bad here. The answer shows that the template is looked up before the name
    // is checked, and that its id is matched by case.
    EXPECT_EQ(s.error("cmd_tabrio_create_from_template", {{"templateId", "Facture"}, {"spreadsheetName", ""}}),
              not_found("template Facture"));
    EXPECT_EQ(s.error("cmd_tabrio_create_from_template", {{"templateId", "facture"}, {"spreadsheetName", "  "}}),
              invalid("spreadsheet_name must not be empty"));
    EXPECT_EQ(s.error("cmd_tabrio_create_from_template",
                      {{"templateId", "facture"}, {"spreadsheetName", std::string(201, 'n')}}),
              invalid("name too long (max 200)"));
    // The refused calls must leave no workbook behind.
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 0);

    json args = {{"templateId", "facture"}, {"spreadsheetName", "F"}, {"requestId", "tpl-1"}};
    auto first = s.ok("cmd_tabrio_create_from_template", args);
    // The repeated call answers the first workbook again and adds no row.
    EXPECT_EQ(s.ok("cmd_tabrio_create_from_template", args), first);
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 1);
    // A request id with a dot is neither refused nor remembered, so the two calls make two more
    // workbooks: 1 + 2 = 3.
    args["requestId"] = "avec.point";
    s.ok("cmd_tabrio_create_from_template", args);
    s.ok("cmd_tabrio_create_from_template", args);
    EXPECT_EQ(count_where(s, "SELECT COUNT(*) FROM tabrio_spreadsheets"), 3);
}
