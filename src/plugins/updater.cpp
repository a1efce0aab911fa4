// Updater: manifest, download with signature check, executable replacement.
#include "plugins/updater.h"

#include "core/fs_util.h"
#include "logfile/log.h"
#include "plugins/http_fetch.h"
#include "plugins/minisign.h"
#include "plugins/update_manifest.h"


namespace varelix::plugins {

namespace fs = std::filesystem;

namespace {

// Carries an update through three calls that must come in order: check, download, install. Check
// stores the pending version with its package address and signature, download turns these into
// verified bytes held in memory, and install writes those bytes over the configured executable.
// Each call holds the same mutex from start to end, so the stored fields cannot change under a
// running step.
constexpr std::string_view updater_target = "varelix_desktop_lib::plugins::updater";


} // namespace

// An unreadable link gives an empty path rather than an exception; install refuses an empty
// target.
fs::path current_executable() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

// Earlier results are dropped before anything can fail, so after a failed check neither download
// nor install has anything to work on.
std::expected<std::optional<UpdateInfo>, PluginFailure> Updater::check() {
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    m_verified_package.reset();
    if (m_settings.endpoints.empty())
        return std::unexpected(PluginFailure{PluginError::BadManifest, "aucune adresse de manifeste configurée"});
    std::string last_error;
    for (auto const& endpoint : m_settings.endpoints) {
        auto body = http_get(endpoint, MANIFEST_LIMIT, MANIFEST_TIME_LIMIT);
        // Only a failed fetch moves on to the next endpoint. The first one that answers decides
        // the outcome, even when its manifest is unreadable.
        if (!body) {
            log::warn(updater_target, "manifeste {} : {}", endpoint, body.error());
            last_error = endpoint + " : " + body.error();
            continue;
        }
        auto manifest = parse_update_manifest(*body);
        if (!manifest)
            return std::unexpected(PluginFailure{PluginError::BadManifest, manifest.error()});
        auto order = compare_versions(manifest->version, m_settings.current_version);
        if (!order)
            return std::unexpected(PluginFailure{PluginError::BadManifest, order.error()});
        // An older version counts as no update: a feed that publishes 1.0.2 to an installed 1.0.3
        // causes no downgrade.
        if (*order <= 0) {
            log::info(updater_target, "aucune mise à jour : {} publiée, {} installée", manifest->version,
                      m_settings.current_version);
            return std::optional<UpdateInfo>();
        }
        UpdateInfo info{manifest->version, m_settings.current_version, manifest->pub_date, manifest->notes};
        m_pending = info;
        m_package_url = manifest->url;
        m_signature = manifest->signature;
        log::info(updater_target, "mise à jour disponible : {}", manifest->version);
        return std::optional<UpdateInfo>(info);
    }
    // Reached when no endpoint answered; the caller gets the last error, while the log has one
    // line for each.
    return std::unexpected(PluginFailure{PluginError::Network, last_error});
}

// A failure leaves the pending update in place, so download can be called again without a new
// check. The lock is held during the transfer, so the progress callback must not call back into
// this object.
std::expected<std::size_t, PluginFailure> Updater::download(DownloadProgress const& progress) {
    std::lock_guard lock(m_mutex);
    m_verified_package.reset();
    if (!m_pending)
        return std::unexpected(PluginFailure{PluginError::NoPendingUpdate, ""});
    // The key and the signature are read before any byte is fetched: a broken key or
    // signature costs no download.
    auto key = decode_minisign_public_key(m_settings.pubkey);
    if (!key)
        return std::unexpected(PluginFailure{PluginError::BadSignature, key.error()});
    auto signature = decode_minisign_signature(m_signature);
    if (!signature)
        return std::unexpected(PluginFailure{PluginError::BadSignature, signature.error()});
    auto package = http_get(m_package_url, PACKAGE_LIMIT, PACKAGE_TIME_LIMIT, progress);
    if (!package)
        return std::unexpected(PluginFailure{PluginError::Network, package.error()});
    // The bytes stay in a local until this check passes, so install never sees a refused package.
    auto verified = verify_minisign(*key, *signature, *package);
    if (!verified) {
        log::error(updater_target, "paquet {} refusé : {}", m_pending->version, verified.error());
        return std::unexpected(PluginFailure{PluginError::BadSignature, verified.error()});
    }
    log::info(updater_target, "paquet {} téléchargé et vérifié ({} octets)", m_pending->version, package->size());
    // Taken before the move, which leaves the source string with an unspecified size.
    auto size = package->size();
    m_verified_package = std::move(*package);
    return size;
}

// A failed replacement keeps the package, so install can be retried without a download. Success
// clears it, and a second call then answers NotDownloaded.
std::expected<fs::path, PluginFailure> Updater::install() {
    std::lock_guard lock(m_mutex);
    if (!m_verified_package || !m_pending)
        return std::unexpected(PluginFailure{PluginError::NotDownloaded, ""});
    auto const& target = m_settings.executable;
    // A relative path would make the replaced file depend on the working directory.
    if (target.empty() || !target.is_absolute())
        return std::unexpected(PluginFailure{PluginError::Install, "exécutable introuvable"});
    auto replaced = replace_file_atomically(target, *m_verified_package);
    if (!replaced) {
        log::error(updater_target, "installation de {} : {}", m_pending->version, replaced.error());
        return std::unexpected(PluginFailure{PluginError::Install, replaced.error()});
    }
    log::info(updater_target, "mise à jour {} installée : {}", m_pending->version, target.string());
    m_verified_package.reset();
    m_pending.reset();
    return target;
}

} // namespace varelix::plugins
