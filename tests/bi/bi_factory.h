// A signed-in session with the folders the dashboards read: a base folder (whose sample
// folder they may read), the data folder, a folder of the user's own files, and the real
// file-system scope of the shell through which files are granted.
#pragma once

#include "bi/source_scope.h"
#include "context/storage_state.h"
#include "plugins/fs_scope.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace varelix::testing {

class BiSession : public SessionFixture {
public:
    BiSession() {
        auto base = std::filesystem::canonical(m_base.path());
        m_storage = std::make_shared<StorageState>(StorageState{base, data_dir(), base, false});
        app().states.manage<StorageState>(m_storage);
        m_scope = std::make_shared<plugins::FsScope>(base / plugins::FS_SCOPE_FILE,
                                                     std::vector<std::filesystem::path>{base, data_dir(), m_config.path()});
        app().states.manage<bi::SourceFileScope>(std::make_shared<bi::SourceFileScope>(bi::SourceFileScope{
            [scope = m_scope](std::filesystem::path const& path) { return scope->check(path).has_value(); },
            m_scope->denied_folders()}));
    }

    [[nodiscard]] std::filesystem::path base() const { return m_storage->app_dir; }
    [[nodiscard]] std::filesystem::path config_dir() const { return m_config.path(); }
    [[nodiscard]] std::filesystem::path user_dir() const { return std::filesystem::canonical(m_user.path()); }

    // A file of the user's, written and granted as the file picker would.
    std::string granted_file(std::string const& name, std::string const& bytes) {
        auto path = user_dir() / name;
        write_all(path, bytes);
        grant(path);
        return path.string();
    }
    void grant(std::filesystem::path const& path) { (void)m_scope->grant_file(path); }

    // cmd_bi_query's input.
    static nlohmann::json query(std::string sql, nlohmann::json sources = nlohmann::json::array()) {
        return {{"input", {{"sql", std::move(sql)}, {"sources", std::move(sources)}}}};
    }
    static nlohmann::json csv(std::string name, std::string path) {
        return {{"kind", "csv"}, {"name", std::move(name)}, {"path", std::move(path)}};
    }
    static nlohmann::json parquet(std::string name, std::string path) {
        return {{"kind", "parquet"}, {"name", std::move(name)}, {"path", std::move(path)}};
    }
    // An empty brace list stands for an empty array.
    static nlohmann::json inline_source(std::string name, nlohmann::json columns, nlohmann::json rows) {
        if (columns.is_null())
            columns = nlohmann::json::array();
        if (rows.is_null())
            rows = nlohmann::json::array();
        return {{"kind", "inline"}, {"name", std::move(name)}, {"columns", std::move(columns)}, {"rows", std::move(rows)}};
    }

private:
    TempDir m_base;
    TempDir m_config;
    TempDir m_user;
    std::shared_ptr<StorageState> m_storage;
    std::shared_ptr<plugins::FsScope> m_scope;
};

} // namespace varelix::testing
