// Folder colours: one of eight palette entries of a folder's own, or inherited from its
// nearest coloured ancestor. Setting a colour registers the folder when it is missing;
// resolving walks at most five rows (the folder and four ancestors) and writes nothing.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

struct FolderColor {
    int64_t id = 0;
    std::string name;
    std::string hex_clair;
    std::string hex_sombre;
    std::string hex_nuit;
};

// The palette in id order (the same for every tenant).
[[nodiscard]] std::expected<std::vector<FolderColor>, FoldaneError> list_folder_colors(db::TenantScopedConn& conn);

// The palette id of an exact, case-sensitive name; else InvalidInput "unknown color: {name}".
[[nodiscard]] std::expected<int64_t, FoldaneError> color_id_by_name(db::TenantScopedConn& conn,
                                                                    std::string_view name);

// Registers the folder (under its registration path) and sets or clears its own
// colour; inheritance is untouched. One transaction: an unknown name leaves no row behind.
// An empty path: InvalidInput "empty canonical_path".
[[nodiscard]] std::expected<void, FoldaneError> set_folder_color(db::TenantScopedConn& conn, std::string_view path,
                                                                 std::optional<std::string> const& color_name);
// Switching inheritance on also drops the folder's own colour; off keeps it.
[[nodiscard]] std::expected<void, FoldaneError> set_folder_inherit(db::TenantScopedConn& conn, std::string_view path,
                                                                   bool inherit);

// The colour shown for a folder, looked up by its exact path: its own colour, else (when it
// has no row or inherits) its parent's, at most five rows up. The root's colour is never
// inherited. Nothing when none applies.
[[nodiscard]] std::expected<std::optional<FolderColor>, FoldaneError> resolve_inherited_color(
    db::TenantScopedConn& conn, std::string_view path);
// What a folder holds itself, looked up by its exact path like the resolution: its own
// colour's name (none when it has none) and whether it inherits. A folder without a row has
// no colour and inherits, as the resolution treats it. Writes nothing.
struct FolderColorState {
    std::optional<std::string> color_name;
    bool inherit = true;
};
[[nodiscard]] std::expected<FolderColorState, FoldaneError> folder_color_state(db::TenantScopedConn& conn,
                                                                               std::string_view path);

// One entry per path in order; the first failure fails the whole list.
[[nodiscard]] std::expected<std::vector<std::optional<FolderColor>>, FoldaneError> resolve_folder_colors(
    db::TenantScopedConn& conn, std::vector<std::string> const& paths);

} // namespace varelix::foldane
