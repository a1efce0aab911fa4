// The pages' file-system scope: no folder is open to them, only single files granted at run
// time (a file the user chose or opened with the program), and never anything inside the
// program's own folders, whatever was granted. Grants are written to a small file of the
// base folder at each change, so they survive a restart.
//
// Invariants: (1) a path is resolved (links followed) before it is compared, so a link can
// neither smuggle a denied file in nor swap a granted file for another; (2) the denied
// folders win over every grant; (3) grant_file returns only after the grants reached the
// disk (written under a temporary name, flushed, renamed).
#pragma once

#include "app/app.h"
#include "context/storage_state.h"
#include "plugins/plugin_error.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace varelix::plugins {

// The file of the base folder that keeps the grants: {"version":1,"files":[<absolute path>…]}.
inline constexpr std::string_view FS_SCOPE_FILE = "fs_scope.json";

class FsScope {
public:
    // Reads the grants kept in `state_file` (none when it is missing; an unreadable file is
    // logged and treated as none). `denied_folders` are refused with everything below them.
    FsScope(std::filesystem::path state_file, std::vector<std::filesystem::path> denied_folders);

    // Adds one regular file by its real path and persists the grants. Refused: a relative
    // path, a folder, a file inside a denied folder, and a missing file unless `existence`
    // is MayBeNew (a file the user named in the save dialog), which still needs its folder.
    // Returns the real path granted. Granting a file twice is a no-op.
    enum class Existence { MustExist, MayBeNew };
    [[nodiscard]] std::expected<std::filesystem::path, PluginFailure>
    grant_file(std::filesystem::path const& path, Existence existence = Existence::MustExist);

    // The real path to act on when pages may reach `path` (absolute): it must not lie inside
    // a denied folder and must be a granted file. The file itself need not exist (a write
    // may recreate a granted file that was removed).
    [[nodiscard]] std::expected<std::filesystem::path, PluginFailure> check(std::filesystem::path const& path) const;

    [[nodiscard]] std::vector<std::filesystem::path> granted_files() const;
    [[nodiscard]] std::vector<std::filesystem::path> const& denied_folders() const { return m_denied; }
    [[nodiscard]] std::filesystem::path const& state_file() const { return m_state_file; }

private:
    [[nodiscard]] bool is_denied(std::filesystem::path const& resolved) const;
    [[nodiscard]] std::expected<void, std::string> persist_locked() const;

    std::filesystem::path m_state_file;
    std::vector<std::filesystem::path> m_denied; // as given and as resolved, both
    mutable std::mutex m_mutex;
    std::set<std::filesystem::path> m_files; // guarded by m_mutex
};

// The folders no grant opens: the application's data, config and local-data folders of the
// identifier ("$APPDATA/**", "$APPCONFIG/**", "$APPLOCALDATA/**"), and the folders actually
// in use, which a custom data folder or portable mode moves elsewhere: the base folder, the
// data folder and the log folder.
[[nodiscard]] std::vector<std::filesystem::path> scope_denied_folders(App const& app, StorageState const& storage);

// The scope of this run, created on first need once the setup step has registered the
// storage state; nullptr before that. It also records every file the shell's own scope
// grants from then on (cmd_fs_grant, files opened with the program), and takes in those
// granted before it existed. Safe to call from any thread; setup may call it to create the
// scope early.
[[nodiscard]] std::shared_ptr<FsScope> ensure_fs_scope(App& app);

} // namespace varelix::plugins
