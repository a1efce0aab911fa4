// The one capability of the main window, expanded into its allowed command keys.
#include "context/permissions.h"

#include <algorithm>
#include <array>

namespace varelix {

namespace {

// Holds an allow list that refuses whatever it does not name. build_permission_table expands the
// constant lists into full keys, gives each the same grant and sorts them, an order that find
// needs for its binary search. check asks find for the key and then looks for a grant that fits
// both the page's origin and its window.
struct PluginCommands {
    std::string_view plugin;
    std::initializer_list<std::string_view> commands;
};

// Every key the capability grants, by plugin. "scope-app-index" and "scope-app-recursive"
// pass the table but name no command of the fs plugin.
std::array<PluginCommands, 14> const granted = {{
    {"app", {}}, // listed in app_commands
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive", "write", "write_file",
      "write_text_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "destroy", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
}};

// The app plugin's eight commands, one of which reports the shell's own version.
constexpr std::array<std::string_view, 8> app_commands = {
    "bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
    "toolkit_version", "version"};

} // namespace

PermissionTable build_permission_table() {
    PermissionTable table;
    // This one grant is copied into every entry: local pages in the window labelled "main".
    Grant main_window{PageOrigin::Local, {"main"}};
    auto add = [&](std::string_view plugin, std::string_view command) {
        // add("fs", "read_file") produces "plugin:fs|read_file". Look-ups compare the whole key,
        // so callers must build it in exactly this form, including case.
        AllowedCommand entry{"plugin:" + std::string(plugin) + "|" + std::string(command), {main_window}};
        // Two granted permissions name fs|read_file, hence its two identical grants.
        if (entry.key == "plugin:fs|read_file")
            entry.grants.push_back(main_window);
        table.allowed.push_back(std::move(entry));
    };
    for (auto const& command : app_commands)
        add("app", command);
    for (auto const& group : granted) {
        // The app commands were added above from their own list; the skip keeps them from entering
        // twice should this row ever be filled.
        if (group.plugin == "app")
            continue;
        for (auto const& command : group.commands)
            add(group.plugin, command);
    }
    // Sorting here frees the constant lists from any order of their own. The comparison must stay
    // the same as in find, and an entry added after this point would have to keep the order.
    std::sort(table.allowed.begin(), table.allowed.end(),
              [](AllowedCommand const& a, AllowedCommand const& b) { return a.key < b.key; });
    // The placeholders are stored as written and are not expanded here. The allow list stays
    // empty.
    table.fs_global_scope.deny = {"$APPDATA/**", "$APPCONFIG/**", "$APPLOCALDATA/**"};
    return table;
}

AllowedCommand const* PermissionTable::find(std::string_view key) const {
    // For an absent key the search stops at its successor: "plugin:fs|remove" lands on
    // "plugin:fs|scope-app-index", and the equality test turns that into nullptr. A pointer that
    // is returned holds only while the vector is unchanged.
    auto it = std::lower_bound(allowed.begin(), allowed.end(), key,
                               [](AllowedCommand const& entry, std::string_view k) { return entry.key < k; });
    if (it == allowed.end() || it->key != key)
        return nullptr;
    return &*it;
}

// Decides on the command, window and origin alone; fs_global_scope, which concerns paths, is not
// consulted here.
std::expected<void, std::string> PermissionTable::check(std::string_view key, std::string_view window_label,
                                                        PageOrigin origin) const {
    // An unknown key and a known key called from the wrong page get the same text, so the message
    // does not tell which condition failed.
    auto refusal = [&] { return std::unexpected("Command " + std::string(key) + " not allowed by ACL"); };
    auto const* entry = find(key);
    if (!entry)
        return refusal();
    for (auto const& grant : entry->grants) {
        // Origin and label must fit within the same grant. A remote page shown in "main" is
        // refused, since the grants built above are all Local.
        if (grant.context != origin)
            continue;
        // Patterns are compared as plain text without wildcards: "main" does not cover "main-2".
        for (auto const& pattern : grant.window_patterns)
            if (pattern == window_label)
                return {};
    }
    return refusal();
}

} // namespace varelix
