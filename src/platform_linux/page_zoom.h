// The page zoom of the main window: Ctrl+plus, Ctrl+minus and Ctrl+0 step the web view's
// zoom level through the usual steps, and the level is kept in the application's data
// folder for the next start.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace varelix::platform {

enum class ZoomKey { In, Out, Reset };

// The zoom levels a step moves through, from 50 % to 300 %.
inline constexpr double ZOOM_LEVELS[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The level after `key` from `current`: the next step up or down (a level between two
// steps goes to the nearer one in the key's direction), or 1 for a reset.
[[nodiscard]] double next_zoom_level(double current, ZoomKey key);

// The zoom key a key press stands for, given its keyval and whether Ctrl was held.
[[nodiscard]] std::optional<ZoomKey> zoom_key_of(unsigned keyval, bool control);

// The stored level, when the file holds one of the steps; nothing otherwise.
[[nodiscard]] std::optional<double> read_zoom_level(std::filesystem::path const& file);
void write_zoom_level(std::filesystem::path const& file, double level);

// Applies the stored level to `view` and lets the window's keys change it.
void install_page_zoom(GtkWidget* window, WebKitWebView* view, std::filesystem::path file);

} // namespace varelix::platform
