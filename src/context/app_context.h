// The application context: the configuration the program carries as constants (identity,
// version, main window, security policy) and the embedded front end, built once at start on
// its own thread and handed to the desktop shell.
#pragma once

#include "context/frontend_assets.h"
#include "context/permissions.h"

#include <array>
#include <cstdint>
#include <vector>

#include <optional>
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

// The update plugin's settings. The public key is a setting: tests build a context with
// their own key pair; the private key of the product's key never enters the repository.
struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey; // base64 of a minisign public-key file (comment line, key line)
    std::string windows_install_mode;
};

inline constexpr std::string_view UPDATE_ENDPOINT = "https://varelix.app/maj/latest.json";
inline constexpr std::string_view UPDATER_PUBLIC_KEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDFDMTFGQUY1Njk2OEVGQ0EKUldUSzcyaHA5Zm9SSE9BTlIvMlZjZGVLdW"
    "U5WUZUNDVlb3RBR052aklrekV3OWFDdnRVTWd2dzEK";

struct SemanticVersion {
    uint64_t major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct WindowIcon {
    uint32_t width = 32, height = 32;
    std::vector<uint8_t> rgba; // 4,096 bytes, every pixel opaque
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowConfig main_window;
    std::string content_security_policy;
    std::string dev_url;
    std::string frontend_dist;
    UpdaterConfig updater;
    PackageInfo package;
    WindowIcon default_window_icon;
    PermissionTable permissions;
    FrontendAssets assets;
};

// Parses "MAJOR.MINOR.PATCH"; nothing for anything else.
[[nodiscard]] std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

[[nodiscard]] AppContext generate_context(FrontendAssets assets);

} // namespace varelix
