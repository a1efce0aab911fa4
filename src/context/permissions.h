// The permission table of the shell's plugin commands: which page may call which
// "plugin:<name>|<command>". One capability: pages of the window "main" loaded from our own
// assets may call the 131 keys below; every other window and page may call none. The
// program's own commands (cmd_…) are outside this table.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

enum class PageOrigin { Local, Remote };

struct Grant {
    PageOrigin context = PageOrigin::Local;
    std::vector<std::string> window_patterns; // exact labels here: "main"
};

struct AllowedCommand {
    std::string key; // "plugin:fs|read_file"
    std::vector<Grant> grants;
};

struct ScopeEntry {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct PermissionTable {
    std::vector<AllowedCommand> allowed; // ascending byte order of the key
    std::vector<AllowedCommand> denied;  // empty
    ScopeEntry fs_global_scope;          // allow nothing; deny the app's own folders

    // "Command <key> not allowed by ACL" when the table does not allow the call.
    [[nodiscard]] std::expected<void, std::string> check(std::string_view key, std::string_view window_label,
                                                         PageOrigin origin) const;
    [[nodiscard]] AllowedCommand const* find(std::string_view key) const;
};

[[nodiscard]] PermissionTable build_permission_table();

} // namespace varelix
