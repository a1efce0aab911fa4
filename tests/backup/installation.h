// Installations for the backup tests: an account with rows in the modules, and the whole
// content of a database, table by table, to find every row again after a restore.
#pragma once

#include "auth/account_fixture.h"

#include "auth/auth_state.h"
#include "db/pool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace varelix::testing {

using TableRows = std::map<std::string, std::vector<std::vector<db::Value>>>;

// Every row of every table, in rowid order where there is one; the installation id, which
// a restore renews on purpose, is left out.
inline TableRows all_rows(db::ConnectionPool& pool) {
    auto connection = pool.get();
    EXPECT_TRUE(connection);
    TableRows out;
    auto tables = (*connection)->query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    EXPECT_TRUE(tables);
    for (auto const& table : *tables) {
        auto name = *table.get<std::string>(0);
        auto rows = (*connection)->query("SELECT * FROM \"" + name + "\"" +
                                         (name == "app_settings" ? " WHERE key <> 'installation_id'" : "") +
                                         " ORDER BY 1");
        EXPECT_TRUE(rows) << name;
        for (auto const& row : *rows)
            out[name].push_back(row.values());
    }
    return out;
}

inline db::PoolHandle session_pool(AccountFixture& f) { return *auth_state_session_pool(f.auth()); }

// An account with a document and its lineage, a note and a spreadsheet.
inline void fill_modules(AccountFixture& f) {
    auto document = f.ok("cmd_scriva_create_document", {{"input", {{"title", "Plan"}, {"content_json", "{}"}}}});
    f.ok("cmd_lineage_record",
         {{"kind", "scriva"}, {"documentId", document["id"]}, {"originId", "origin"}, {"audience", "Comité"}});
    f.ok("cmd_notella_create_note", {{"input", {{"title", "Idées"}}}});
    f.ok("cmd_tabrio_create_spreadsheet", {{"input", {{"name", "Budget"}}}});
}

inline std::vector<std::string> folder_names(std::filesystem::path const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

} // namespace varelix::testing
