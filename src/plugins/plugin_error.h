// Every way a shell service answering a page can fail. The pages receive these as plain
// JSON strings, like the permission layer's refusal; the French text of each kind is
// spelled once, in plugin_error.cpp.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace varelix::plugins {

enum class PluginError {
    NotAvailable,
    NotAbsolute,
    OutsideScope,
    FileSystem,
    InvalidPath,
    UnknownDirectory,
    Dialog,
    Notification,
    InvalidEvent,
    Network,
    BadManifest,
    BadSignature,
    NoPendingUpdate,
    NotDownloaded,
    Install,
    Restart,
    Window,
    Internal,
};

struct PluginFailure {
    PluginError code;
    std::string detail;

    [[nodiscard]] std::string text() const;
    [[nodiscard]] nlohmann::ordered_json to_json() const { return text(); }
    bool operator==(PluginFailure const&) const = default;
};

// The answer for a key that the permission table allows but that this platform does not
// provide: "service non disponible sur cette plateforme : <key>".
[[nodiscard]] std::string not_available_text(std::string_view key);

} // namespace varelix::plugins
