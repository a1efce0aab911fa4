// The palette, the two colour columns of a folder row and the inheritance walk.
#include "foldane/folder_colors.h"

#include "db/read_columns.h"
#include "foldane/paths.h"
#include "foldane/registration.h"

#include <functional>

namespace varelix::foldane {

namespace {

// Reads the shared colour palette and maintains two columns of a folder row, a colour id and an
// inherit flag. Both setters go through one helper that registers the folder and updates its row
// in the same transaction; they supply only the statement and its values. The colour to show is
// found by climbing from path to parent until a colour, a row that does not inherit, the top of
// the path or the row limit ends the walk. Palette statements name no tenant and use the plain
// connection, while folder statements use the tenant-scoped one.
constexpr std::string_view PALETTE =
    "SELECT id, name, hex_clair, hex_sombre, hex_nuit FROM foldane_folder_colors ORDER BY id";
constexpr std::string_view PALETTE_ENTRY =
    "SELECT id, name, hex_clair, hex_sombre, hex_nuit FROM foldane_folder_colors WHERE id = :id";
constexpr std::string_view COLOR_ID_BY_NAME = "SELECT id FROM foldane_folder_colors WHERE name = :name";
constexpr std::string_view SET_COLOR =
    "UPDATE foldane_folders SET color_id = :color_id "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND canonical_path = :path";
// The own colour has to go along with the switch, because the walk tests color_id before the
// inherit flag: a colour left here would still win over the parent's.
constexpr std::string_view INHERIT_ON =
    "UPDATE foldane_folders SET inherit_from_parent = 1, color_id = NULL "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND canonical_path = :path";
constexpr std::string_view INHERIT_OFF =
    "UPDATE foldane_folders SET inherit_from_parent = 0 "
    "WHERE tenant_id = :tenant AND disk_id = :disk_id AND canonical_path = :path";
constexpr std::string_view COLOR_STATE =
    "SELECT color_id, inherit_from_parent FROM foldane_folders WHERE tenant_id = :tenant AND canonical_path = :path "
    "LIMIT 1";

// The left join keeps a folder row that has no colour: its name comes back null and the inherit
// flag is still read. An inner join would make such a folder look unregistered.
constexpr std::string_view OWN_COLOR_STATE =
    "SELECT c.name, f.inherit_from_parent FROM foldane_folders f "
    "LEFT JOIN foldane_folder_colors c ON c.id = f.color_id "
    "WHERE f.tenant_id = :tenant AND f.canonical_path = :path LIMIT 1";

// Counts the paths looked up, the folder itself included and whether or not they have a row. From
// /a/b/c/d/e/f the walk reads that path, then those ending in e, d, c and b; a colour on /a is not
// reached.
constexpr int MAX_WALK_ROWS = 5;

// The columns are read by position, so the order of the arguments must match the column order of
// both PALETTE and PALETTE_ENTRY.
std::expected<FolderColor, AppError> map_color(db::Row const& row) {
    FolderColor color;
    auto read = db::read_columns(row, color.id, color.name, color.hex_clair, color.hex_sombre, color.hex_nuit);
    if (!read)
        return std::unexpected(read.error());
    return color;
}

// Registers the folder, then runs `update` on its row with the values `values()` gives,
// all in one transaction (register_folder_and_then): a refused value leaves no row behind.
using UpdateValues = std::function<std::expected<db::Params, FoldaneError>()>;
std::expected<void, FoldaneError> update_registered_folder(db::TenantScopedConn& conn, std::string_view path,
                                                           std::string_view update, UpdateValues const& values) {
    auto folder = register_folder_and_then(
        conn, path, [&](FolderRow const& row, std::string const& registered) -> std::expected<void, FoldaneError> {
            auto params = values();
            if (!params)
                return std::unexpected(params.error());
            // Added here rather than by the setters, since the disk id and the registered path are
            // known only once registration has run. The UPDATE must use the registered path, not
            // the caller's text, to match the stored row.
            params->push_back({":disk_id", row.disk_id});
            params->push_back({":path", registered});
            auto updated = conn.execute(update, *params);
            if (!updated)
                return std::unexpected(FoldaneError(updated.error()));
            return {};
        });
    if (!folder)
        return std::unexpected(folder.error());
    return {};
}

} // namespace

std::expected<std::vector<FolderColor>, FoldaneError> list_folder_colors(db::TenantScopedConn& conn) {
    auto rows = conn.connection().query(PALETTE);
    if (!rows)
        return std::unexpected(FoldaneError(rows.error()));
    std::vector<FolderColor> colors;
    for (auto const& row : *rows) {
        // A row that can't be read fails the whole call, so a caller never gets a partial palette.
        auto color = map_color(row);
        if (!color)
            return std::unexpected(FoldaneError(color.error()));
        colors.push_back(std::move(*color));
    }
    return colors;
}

std::expected<int64_t, FoldaneError> color_id_by_name(db::TenantScopedConn& conn, std::string_view name) {
    auto row = conn.connection().query_optional(COLOR_ID_BY_NAME, {{":name", name}});
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    // The outer result tells a failed query, the inner one a query that found no row; only the
    // second is reported as the caller's bad input.
    if (!*row)
        return std::unexpected(FoldaneError::invalid_input("unknown color: " + std::string(name)));
    auto id = (*row)->get<int64_t>(0);
    if (!id)
        return std::unexpected(FoldaneError(id.error()));
    return *id;
}

std::expected<void, FoldaneError> set_folder_color(db::TenantScopedConn& conn, std::string_view path,
                                                   std::optional<std::string> const& color_name) {
    return update_registered_folder(conn, path, SET_COLOR, [&]() -> std::expected<db::Params, FoldaneError> {
        // No name stores NULL. If the folder's inherit flag is on, the walk then goes on to its
        // parent; if it is off, the folder shows no colour.
        if (!color_name)
            return db::Params{{":color_id", nullptr}};
        auto id = color_id_by_name(conn, *color_name);
        if (!id)
            return std::unexpected(id.error());
        return db::Params{{":color_id", *id}};
    });
}

std::expected<void, FoldaneError> set_folder_inherit(db::TenantScopedConn& conn, std::string_view path,
                                                     bool inherit) {
    // Neither statement has a placeholder for a caller's value, so the list starts empty and the
    // helper adds the disk id and path.
    return update_registered_folder(conn, path, inherit ? INHERIT_ON : INHERIT_OFF,
                                    [] { return std::expected<db::Params, FoldaneError>(db::Params{}); });
}

std::expected<std::optional<FolderColor>, FoldaneError> resolve_inherited_color(db::TenantScopedConn& conn,
                                                                                std::string_view path) {
    std::string current(path);
    // Each pass looks up one path, then returns or moves to the parent. With no row for /a/b/c and
    // colour 3 on /a/b, the first pass climbs and the second returns palette entry 3.
    for (int steps = 0;;) {
        auto row = conn.query_optional(COLOR_STATE, {{":path", current}});
        if (!row)
            return std::unexpected(FoldaneError(row.error()));
        bool inherits = true; // a folder without a row is passed like one that inherits
        if (*row) {
            auto color_id = (*row)->get<std::optional<int64_t>>(0);
            auto inherit = (*row)->get<bool>(1);
            if (!color_id)
                return std::unexpected(FoldaneError(color_id.error()));
            if (!inherit)
                return std::unexpected(FoldaneError(inherit.error()));
            // Tested before the inherit flag, because setting a colour leaves that flag alone: a
            // row can hold both, and the own colour then wins.
            if (*color_id) {
                auto entry = conn.connection().query_one(PALETTE_ENTRY, {{":id", **color_id}});
                if (!entry)
                    return std::unexpected(FoldaneError(entry.error()));
                auto color = map_color(*entry);
                if (!color)
                    return std::unexpected(FoldaneError(color.error()));
                return std::optional<FolderColor>(std::move(*color));
            }
            inherits = *inherit;
        }
        // Applies to ancestors too: an uncoloured one with inheritance off hides the colours above
        // it from everything that climbs through it.
        if (!inherits)
            return std::optional<FolderColor>{};
        auto parent = parent_path(current);
        // A path that is its own parent would otherwise be looked up again until the limit. Both
        // sides are trimmed so that a trailing separator doesn't make them look different.
        if (parent.empty() || trim_trailing_separators(parent) == trim_trailing_separators(current))
            return std::optional<FolderColor>{};
        current = std::move(parent);
        if (++steps == MAX_WALK_ROWS)
            return std::optional<FolderColor>{};
    }
}

std::expected<FolderColorState, FoldaneError> folder_color_state(db::TenantScopedConn& conn, std::string_view path) {
    auto row = conn.query_optional(OWN_COLOR_STATE, {{":path", path}});
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    // The member defaults describe a missing row, no name and inherit true, and must agree with
    // the initial value of inherits in the walk.
    if (!*row)
        return FolderColorState{};
    auto name = (*row)->get<std::optional<std::string>>(0);
    if (!name)
        return std::unexpected(FoldaneError(name.error()));
    auto inherit = (*row)->get<bool>(1);
    if (!inherit)
        return std::unexpected(FoldaneError(inherit.error()));
    return FolderColorState{std::move(*name), *inherit};
}

std::expected<std::vector<std::optional<FolderColor>>, FoldaneError> resolve_folder_colors(
    db::TenantScopedConn& conn, std::vector<std::string> const& paths) {
    std::vector<std::optional<FolderColor>> colors;
    // Each path gets a walk of its own, with nothing shared between siblings: 100 paths can cost
    // 500 folder lookups plus 100 palette lookups.
    for (auto const& path : paths) {
        auto color = resolve_inherited_color(conn, path);
        if (!color)
            return std::unexpected(color.error());
        colors.push_back(std::move(*color));
    }
    return colors;
}

} // namespace varelix::foldane
