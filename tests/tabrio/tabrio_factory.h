// Building workbooks for the store's command tests: each helper goes through the real
// commands, so what a test starts from is what users can make.
#pragma once

#include "support/session_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace varelix::testing::tabrio {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

struct Workbook {
    std::string id;
    std::string first_sheet;
};

inline Workbook make_workbook(SessionFixture& s, std::string name = "Classeur") {
    auto created = s.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", std::move(name)}}}});
    auto sheets = s.ok("cmd_tabrio_list_sheets", {{"spreadsheetId", created["id"]}});
    return {created["id"].get<std::string>(), sheets.at(0)["id"].get<std::string>()};
}

inline std::string add_sheet(SessionFixture& s, std::string const& workbook, std::string name = "Feuille") {
    return s.ok("cmd_tabrio_create_sheet", {{"spreadsheetId", workbook}, {"name", std::move(name)}})["id"];
}

// {row, col, value} triples written in one batch as text cells.
inline void put_cells(SessionFixture& s, std::string const& sheet,
                      std::vector<std::tuple<int64_t, int64_t, std::string>> cells) {
    json inputs = json::array();
    for (auto const& [row, col, value] : cells)
        inputs.push_back({{"row", row}, {"col", col}, {"value", value}});
    s.ok("cmd_tabrio_set_cells_batch", {{"sheetId", sheet}, {"cells", inputs}});
}

// (row, col, value) of every cell of the sheet, in list order.
inline std::vector<std::tuple<int64_t, int64_t, std::string>> cells_of(SessionFixture& s, std::string const& sheet) {
    std::vector<std::tuple<int64_t, int64_t, std::string>> out;
    for (auto const& cell : s.ok("cmd_tabrio_list_cells", {{"sheetId", sheet}}))
        out.emplace_back(cell["row"].get<int64_t>(), cell["col"].get<int64_t>(), cell["value"].get<std::string>());
    return out;
}

inline int64_t count_where(SessionFixture& s, std::string const& sql) {
    auto conn = s.conn();
    return conn.query_one(sql)->get<int64_t>(0).value();
}

inline json invalid(std::string message) { return {{"kind", "InvalidInput"}, {"message", std::move(message)}}; }
inline json not_found(std::string message) { return {{"kind", "NotFound"}, {"message", std::move(message)}}; }

inline std::vector<std::string> keys_of(ordered const& object) {
    std::vector<std::string> keys;
    for (auto const& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace varelix::testing::tabrio
