// Folder trees on disk and index rows for the file-explorer tests: make a tree under a
// temporary folder, scan it through the command, and read back what the index holds.
#pragma once

#include "support/session_fixture.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varelix::testing {

// A temporary folder whose path has links resolved, so it equals what a scan answers.
class FolderTree {
public:
    FolderTree() : m_root(std::filesystem::canonical(m_dir.path())) {}

    [[nodiscard]] std::string root() const { return m_root.string(); }
    [[nodiscard]] std::string path(std::string const& relative) const { return (m_root / relative).string(); }

    // A file with `bytes` as content; its folders are created.
    std::string file(std::string const& relative, std::string const& bytes = "x") const {
        auto target = m_root / relative;
        std::filesystem::create_directories(target.parent_path());
        write_all(target, bytes);
        return target.string();
    }
    std::string folder(std::string const& relative) const {
        std::filesystem::create_directories(m_root / relative);
        return path(relative);
    }

private:
    TempDir m_dir;
    std::filesystem::path m_root;
};

inline nlohmann::ordered_json scan(SessionFixture& s, std::string const& path) {
    return s.ok("cmd_foldane_scan_folder", {{"path", path}});
}

// The names of a scan's items, sorted (the listing's own order is the system's).
inline std::vector<std::string> item_names(nlohmann::ordered_json const& result) {
    std::vector<std::string> names;
    for (auto const& item : result["items"])
        names.push_back(item["name"]);
    std::sort(names.begin(), names.end());
    return names;
}

struct FileRow {
    std::string state;
    std::optional<int64_t> orphan_since;
    std::string id;
};

// The tenant's file row at exactly this path.
inline std::optional<FileRow> file_row(SessionFixture& s, std::string const& path) {
    auto conn = s.conn();
    auto row = conn.query_optional(
        "SELECT state, orphan_since, lower(hex(id)) FROM foldane_files WHERE tenant_id = :tenant AND canonical_path = :p",
        {{":p", path}});
    if (!row || !*row)
        return std::nullopt;
    return FileRow{*(*row)->get<std::string>(0), *(*row)->get<std::optional<int64_t>>(1),
                   *(*row)->get<std::string>(2)};
}

inline int64_t count_rows(SessionFixture& s, std::string const& table) {
    auto conn = s.conn();
    return *conn.query_one("SELECT count(*) FROM " + table + " WHERE tenant_id = :tenant")->get<int64_t>(0);
}

} // namespace varelix::testing
