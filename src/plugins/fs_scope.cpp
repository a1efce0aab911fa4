// FsScope: resolution, the deny rule, the grants file, and the link with the shell's scope.
#include "plugins/fs_scope.h"

#include "core/private_files.h"

#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/own_folders.h"
#include "logfile/log.h"
#include "plugins/xdg_folders.h"

#include <glib.h>
#include <nlohmann/json.hpp>

namespace varelix::plugins {

namespace fs = std::filesystem;

namespace {

// Target handed to the log calls of this translation unit, so that their messages can be filtered
// together.
constexpr std::string_view scope_target = "varelix_desktop_lib::plugins::fs";

// Links followed as far as the path exists; the rest normalised.
std::expected<fs::path, std::string> resolved(fs::path const& path) {
    std::error_code ec;
    auto real = fs::weakly_canonical(path, ec);
    if (ec)
        return std::unexpected(ec.message());
    return real;
}

std::set<fs::path> load_grants(fs::path const& state_file) {
    std::set<fs::path> files;
    std::error_code ec;
    // A missing state file is the normal first run, so it yields no grants and no warning. The two
    // failures below are logged but end the same way, because a bad file must not stop the scope
    // from being built.
    if (!fs::exists(state_file, ec))
        return files;
    auto text = read_file_text(state_file);
    if (!text) {
        log::warn(scope_target, "portée des fichiers illisible ({}) : {}", state_file.string(), text.error());
        return files;
    }
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception. The tests that follow rely on their order: the key is looked up only once the
    // document is known to be an object.
    auto document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("files") ||
        !document["files"].is_array()) {
        log::warn(scope_target, "portée des fichiers mal formée, ignorée : {}", state_file.string());
        return files;
    }
    for (auto const& entry : document["files"]) {
        // A bad entry is skipped on its own, and the remaining ones still load.
        if (!entry.is_string())
            continue;
        fs::path path(entry.get<std::string>());
        // Grants are compared as whole absolute paths, so a relative entry could never match.
        // Links are not followed here: if a kept name has since become a link, check() resolves it
        // to its target, which must itself be in the set.
        if (path.is_absolute())
            files.insert(path.lexically_normal());
    }
    return files;
}

} // namespace

FsScope::FsScope(fs::path state_file, std::vector<fs::path> denied_folders) : m_state_file(std::move(state_file)) {
    for (auto const& folder : denied_folders) {
        if (folder.empty())
            continue;
        // Both forms are kept because callers test the name as given and the resolved one. If
        // /home/u/data links to /mnt/d, the two entries refuse either spelling. A folder that
        // cannot be resolved stays refused under its given name.
        m_denied.push_back(folder.lexically_normal());
        if (auto real = resolved(folder); real && *real != m_denied.back())
            m_denied.push_back(*real);
    }
    // No lock is needed while the object is being built. Entries inside a denied folder are not
    // filtered out here; check() refuses them before it looks at the grants.
    m_files = load_grants(m_state_file);
}

// Reads m_denied without the mutex, which holds because the list is filled in the constructor and
// not changed afterwards.
bool FsScope::is_denied(fs::path const& path) const {
    for (auto const& folder : m_denied)
        if (is_inside(path, folder))
            return true;
    return false;
}

// The caller holds m_mutex. The whole set is rewritten each time, so the file on disk matches one
// complete state of m_files.
std::expected<void, std::string> FsScope::persist_locked() const {
    nlohmann::ordered_json document;
    document["version"] = 1;
    document["files"] = nlohmann::ordered_json::array();
    for (auto const& file : m_files) {
        auto text = file.string();
        // JSON holds UTF-8 only: such a grant lasts for this run and is not kept.
        if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
            log::warn(scope_target, "autorisation non conservée (nom non UTF-8)");
            continue;
        }
        document["files"].push_back(text);
    }
    auto created = create_private_folders(m_state_file.parent_path());
    if (!created)
        return std::unexpected(created.error());
    return write_file_atomically(m_state_file, document.dump(2) + "\n");
}

std::expected<fs::path, PluginFailure> FsScope::grant_file(fs::path const& path, Existence existence) {
    // A NUL inside the name would cut it short in the system calls, so the file tested could
    // differ from the file named.
    if (has_nul(path.native()))
        return std::unexpected(PluginFailure{PluginError::InvalidPath, "caract\u00e8re NUL"});
    if (path.empty() || !path.is_absolute())
        return std::unexpected(PluginFailure{PluginError::NotAbsolute, path.string()});
    std::error_code ec;
    fs::path real;
    // symlink_status looks at the link itself, so a dangling link counts as existing. It then
    // takes the other branch, where canonical() fails, and is not granted as a new file.
    if (existence == Existence::MayBeNew && !fs::exists(fs::symlink_status(path, ec))) {
        auto folder = fs::canonical(path.parent_path(), ec);
        if (ec || !fs::is_directory(folder, ec))
            return std::unexpected(PluginFailure{PluginError::FileSystem, path.string() + " : dossier introuvable"});
        // The folder is resolved and the new name appended: with /home/u/docs linking to /mnt/d,
        // docs/new.txt is granted as /mnt/d/new.txt, the same path check() will compute later.
        real = folder / path.filename();
    } else {
        real = fs::canonical(path, ec);
        if (ec)
            return std::unexpected(PluginFailure{PluginError::FileSystem, path.string() + " : " + ec.message()});
        // Tested on the resolved path: a link to a regular file passes and is granted as its
        // target, while folders and devices are refused.
        if (!fs::is_regular_file(real, ec))
            return std::unexpected(
                PluginFailure{PluginError::InvalidPath, "un fichier est attendu : " + path.string()});
    }
    if (is_denied(real) || is_denied(path.lexically_normal()) || is_own_path(real, m_denied))
        return std::unexpected(PluginFailure{PluginError::OutsideScope, path.string()});

    // Held over the insertion, the write and the rollback, so that concurrent grants reach the
    // disk in order and check() cannot see a grant that is later withdrawn.
    std::lock_guard lock(m_mutex);
    if (!m_files.insert(real).second)
        return real;
    auto written = persist_locked();
    if (!written) {
        // Left in the set, the path would be usable now, and a second attempt would take the
        // duplicate branch above and report success with nothing saved.
        m_files.erase(real);
        log::error(scope_target, "écriture de {} : {}", m_state_file.string(), written.error());
        return std::unexpected(PluginFailure{PluginError::FileSystem, m_state_file.string() + " : " + written.error()});
    }
    log::info(scope_target, "fichier ajouté à la portée : {}", real.string());
    return real;
}

std::expected<fs::path, PluginFailure> FsScope::check(fs::path const& path) const {
    if (has_nul(path.native()))
        return std::unexpected(PluginFailure{PluginError::InvalidPath, "caract\u00e8re NUL"});
    if (path.empty() || !path.is_absolute())
        return std::unexpected(PluginFailure{PluginError::NotAbsolute, path.string()});
    // Resolved again at each call, and without requiring the file to exist. If the granted a.txt
    // was replaced by a link to b.txt, the result is b.txt, which needs its own grant.
    auto real = resolved(path);
    if (!real)
        return std::unexpected(PluginFailure{PluginError::FileSystem, path.string() + " : " + real.error()});
    // The granted name may have become a second name of one of our files since the grant.
    if (is_denied(path.lexically_normal()) || is_denied(*real) || is_own_path(*real, m_denied))
        return std::unexpected(PluginFailure{PluginError::OutsideScope, path.string()});
    std::lock_guard lock(m_mutex);
    if (!m_files.contains(*real))
        return std::unexpected(PluginFailure{PluginError::OutsideScope, path.string()});
    // Callers should open this path rather than the one they passed in, since this is the one that
    // was compared.
    return *real;
}

std::vector<fs::path> FsScope::granted_files() const {
    std::lock_guard lock(m_mutex);
    return {m_files.begin(), m_files.end()};
}

std::vector<fs::path> scope_denied_folders(App const& app, StorageState const& storage) {
    std::vector<fs::path> folders;
    // A source that is unavailable just adds no entry; the folders taken from the storage state
    // are added in any case.
    if (app.shell) {
        // $APPDATA and $APPLOCALDATA are one folder on this platform.
        if (auto data = app.shell->app_data_dir())
            folders.push_back(*data);
        else
            log::warn(scope_target, "dossier des données de l'application inconnu : {}", data.error());
    }
    if (app.context) {
        if (auto config = xdg_config_home())
            folders.push_back(*config / app.context->identifier);
    }
    folders.push_back(storage.app_dir);
    folders.push_back(storage.data_dir);
    folders.push_back(storage.app_dir / "journaux");
    return folders;
}

std::shared_ptr<FsScope> ensure_fs_scope(App& app) {
    // Quick way out once the scope exists, without waiting for the creation lock.
    if (auto existing = app.states.try_get<FsScope>())
        return existing;
    static std::mutex creation;
    std::lock_guard lock(creation);
    // Looked up again because another thread may have finished creating the scope while this one
    // waited.
    if (auto existing = app.states.try_get<FsScope>())
        return existing;
    auto storage = app.states.try_get<StorageState>();
    if (!storage)
        return nullptr;
    auto scope = std::make_shared<FsScope>(storage->app_dir / FS_SCOPE_FILE, scope_denied_folders(app, *storage));
    if (app.shell) {
        // The listener stays with the shell's scope, and a shared_ptr captured in it would keep
        // this object alive for as long.
        std::weak_ptr<FsScope> weak = scope;
        auto record = [weak](fs::path const& file) {
            auto target = weak.lock();
            if (!target)
                return;
            if (auto granted = target->grant_file(file); !granted)
                log::warn(scope_target, "autorisation non retenue : {}", granted.error().text());
        };
        // Listening first, then taking in the earlier grants: none falls in between.
        app.shell->file_scope().add_listener(record);
        // A file that reaches both the listener and this loop is granted once, as grant_file
        // treats the second call as a no-op.
        for (auto const& file : app.shell->file_scope().allowed_files())
            record(file);
    }
    // Registered last, so the unlocked lookup above cannot return a scope that still lacks the
    // earlier grants.
    app.states.manage<FsScope>(scope);
    return scope;
}

} // namespace varelix::plugins
