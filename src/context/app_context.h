// The application context: the configuration the program carries as constants (identity,
// version, main window, security policy) and the embedded front end, built once at start on
// its own thread and handed to the desktop shell.
#pragma once

#include "lib/frontend_assets.h"

#include <string>
#include <string_view>

namespace varelix {

inline constexpr std::string_view PRODUCT_NAME = "VARELIX";
inline constexpr std::string_view APP_VERSION = "1.0.2";
// Names the application-data folder: changing it would orphan every installation's data.
inline constexpr std::string_view APP_IDENTIFIER = "app.varelix.desktop";

inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost; "
    "object-src 'none'; frame-src 'none'; base-uri 'self'; form-action 'none'";

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    double width = 0, height = 0, min_width = 0, min_height = 0;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowConfig main_window;
    std::string content_security_policy;
    FrontendAssets assets;
};

[[nodiscard]] AppContext generate_context(FrontendAssets assets);

} // namespace varelix
