// Checking, storing and reading the flat view's column choice.
#include "foldane/flat_view_columns.h"

#include "foldane/settings_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace varelix::foldane {

namespace {

// Checks a column list in full before the single settings write, and reads it back from JSON text
// under the same key. The writer enforces known, unique names with name and path among them. The
// reader tests only the JSON shape, so a list stored by other means can come back with names the
// writer would refuse.
bool contains(auto const& list, std::string_view name) { return std::ranges::find(list, name) != list.end(); }

} // namespace

std::expected<void, FoldaneError> set_flat_view_columns(db::TenantScopedConn& conn,
                                                        std::vector<std::string> const& columns) {
    if (columns.empty())
        return std::unexpected(FoldaneError::invalid_input("columns list cannot be empty"));
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!contains(KNOWN_FLAT_VIEW_COLUMNS, columns[i]))
            return std::unexpected(FoldaneError::invalid_input("unknown column: " + columns[i]));
        // Searches only the entries before i, so a first occurrence passes and the repeat is
        // reported: for name, path, name the match comes at i = 2.
        if (std::find(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(i), columns[i]) !=
            columns.begin() + static_cast<std::ptrdiff_t>(i))
            return std::unexpected(FoldaneError::invalid_input("duplicate column: " + columns[i]));
    }
    if (!contains(columns, "name") || !contains(columns, "path"))
        return std::unexpected(FoldaneError::invalid_input("name and path are required columns"));
    return write_foldane_setting(conn, FLAT_VIEW_COLUMNS_KEY, nlohmann::json(columns).dump());
}

std::expected<std::vector<std::string>, FoldaneError> get_flat_view_columns(db::TenantScopedConn& conn) {
    auto text = read_foldane_setting(conn, FLAT_VIEW_COLUMNS_KEY);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::vector<std::string>(DEFAULT_FLAT_VIEW_COLUMNS.begin(), DEFAULT_FLAT_VIEW_COLUMNS.end());
    auto value = nlohmann::json::parse(**text, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(FoldaneError::settings_json("invalid JSON"));
    // The element test keeps get below from throwing on a non-string. An empty array passes it, so
    // a stored [] comes back as an empty list, not as the defaults.
    if (!value.is_array() || !std::ranges::all_of(value, [](auto const& item) { return item.is_string(); }))
        return std::unexpected(FoldaneError::settings_json("invalid type, expected a sequence of strings"));
    return value.get<std::vector<std::string>>();
}

} // namespace varelix::foldane
