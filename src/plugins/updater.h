// The updater: asks the feed for its manifest, downloads the package of a newer version,
// verifies it against the configured minisign public key, and replaces the program's
// executable with it.
//
// States: Idle → (check finds a newer version) Available → (download verified) Verified →
// (install) Idle. Invariants: (1) no byte of a package is written anywhere before its
// signature verified; (2) the executable is replaced by one rename of a complete, flushed
// file written beside it, so a crash leaves the old program or the new one, never a torn
// one; (3) a failed check or download leaves no pending package behind.
#pragma once

#include "core/atomic_write.h"
#include "plugins/http_fetch.h"
#include "plugins/plugin_error.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varelix::plugins {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey; // base64 of a minisign public-key file
    std::string current_version;
    std::filesystem::path executable; // the file install replaces
};

struct UpdateInfo {
    std::string version;
    std::string current_version;
    std::string date;
    std::string body;
};

inline constexpr std::size_t MANIFEST_LIMIT = 1024 * 1024;
inline constexpr std::size_t PACKAGE_LIMIT = 1024ull * 1024 * 1024;
// The whole of each exchange, however slowly the bytes keep coming.
inline constexpr std::chrono::seconds MANIFEST_TIME_LIMIT{60};
inline constexpr std::chrono::seconds PACKAGE_TIME_LIMIT{3600};

class Updater {
public:
    explicit Updater(UpdaterSettings settings) : m_settings(std::move(settings)) {}

    // The manifest of the first endpoint that answers; nothing when its version is not
    // newer than ours. A newer version becomes the pending update.
    [[nodiscard]] std::expected<std::optional<UpdateInfo>, PluginFailure> check();
    // Downloads the pending update's package and keeps it only when its signature verifies;
    // returns its size.
    [[nodiscard]] std::expected<std::size_t, PluginFailure> download(DownloadProgress const& progress = {});
    // Replaces the executable with the verified package; returns the path replaced.
    [[nodiscard]] std::expected<std::filesystem::path, PluginFailure> install();

    [[nodiscard]] UpdaterSettings const& settings() const { return m_settings; }

private:
    UpdaterSettings m_settings;
    std::mutex m_mutex; // held for a whole operation: one check, download or install at a time
    std::optional<UpdateInfo> m_pending;
    std::string m_package_url;
    std::string m_signature;
    std::optional<std::string> m_verified_package;
};

// The running program's executable (/proc/self/exe resolved).
[[nodiscard]] std::filesystem::path current_executable();

} // namespace varelix::plugins
