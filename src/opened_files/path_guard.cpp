// grant_file_access and its checks: canonical path, regular file, own folders, sensitive
// folders and fragments.
#include "opened_files/path_guard.h"

#include "core/fs_util.h"
#include "core/own_folders.h"
#include "core/unicode_text.h"
#include "platform/home_folder.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace varelix {

namespace {

namespace fs = std::filesystem;

// A folder as it really is on disk when it can be resolved, as given otherwise.
fs::path resolved_folder(fs::path const& folder) {
    // The error_code overload turns a missing or unreadable folder into a value instead of an
    // exception. The lexical form returned in that case still has its "." and ".." parts folded,
    // so is_inside can compare it.
    std::error_code ec;
    auto canonical = fs::canonical(folder, ec);
    return ec ? folder.lexically_normal() : canonical;
}

std::string normalised_for_fragments(fs::path const& canonical) {
    auto text = icu::UnicodeString::fromUTF8(utf8_lossy(canonical.string()));
    // The root locale keeps the result independent of the user's language; under Turkish rules "I"
    // would not become "i" and a fragment could be missed.
    text.toLower(icu::Locale::getRoot());
    std::string lowered;
    text.toUTF8String(lowered);
    // In UTF-8 the byte of "/" never occurs inside a longer character, so replacing byte by byte
    // cannot damage the text.
    for (char& c : lowered)
        if (c == '/')
            c = '\\';
    return lowered;
}

// Unicode White_Space, so a lone no-break space is blank too.
bool blank(std::string const& path) { return trim_white_space(path).empty(); }

} // namespace

std::vector<fs::path> sensitive_folders() {
    std::vector<fs::path> folders = {"/proc", "/sys", "/dev"};
    // Without a home folder the list keeps the three system roots and, when set, the XDG_DATA_HOME
    // keyrings.
    if (auto home = platform::home_folder()) {
        for (char const* relative : {".local/share/keyrings", ".gnupg", ".ssh", ".password-store"})
            folders.push_back(*home / relative);
    }
    char const* data_home = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG convention asks. An absolute one adds a second
    // keyrings folder; the one under .local/share stays listed.
    if (data_home && data_home[0] == '/')
        folders.push_back(fs::path(data_home) / "keyrings");
    return folders;
}

std::expected<fs::path, AppError> check_file_access(std::string const& path, StorageState const& storage) {
    if (blank(path))
        return std::unexpected(AppError::invalid_input("empty path"));
    // Tested before any file-system call, since the system reads a path up to its first NUL and
    // would look at a shorter one.
    if (has_nul(path))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    std::error_code ec;
    // Resolves links and ".." first, so each later test judges the real location. It also fails
    // for a path that does not exist.
    auto canonical = fs::canonical(fs::path(path), ec);
    if (ec)
        return std::unexpected(AppError::invalid_input("fichier introuvable"));
    if (auto regular = check_regular_file(canonical); !regular) {
        if (regular.error().kind == FileReadFailure::Kind::NotRegular)
            return std::unexpected(AppError::invalid_input("un fichier est attendu"));
        return std::unexpected(AppError::invalid_input("fichier introuvable"));
    }

    // One answer serves the three location tests below, so the caller cannot tell which of them
    // refused.
    auto refused = std::unexpected(AppError::permission_denied(std::string(REFUSED_LOCATION_TEXT)));
    if (is_own_path(canonical, own_folders(storage)))
        return refused;
    // Both sides are resolved: if .ssh is a link to /data/keys, the file /data/keys/id is still
    // found inside it.
    for (auto const& folder : sensitive_folders())
        if (is_inside(canonical, resolved_folder(folder)))
            return refused;
    auto normalised = normalised_for_fragments(canonical);
    // Catches such folders outside this system's own places too: "/mnt/disk/etc/hosts" holds
    // "\etc\" once normalised, while "/home/u/etcetera/a" does not.
    for (auto fragment : SENSITIVE_PATH_FRAGMENTS)
        if (normalised.find(fragment) != std::string::npos)
            return refused;
    return canonical;
}

std::expected<void, AppError> grant_file_access(platform::FileScope& scope, StorageState const& storage,
                                                std::string const& path) {
    auto checked = check_file_access(path, storage);
    if (!checked)
        return std::unexpected(checked.error());
    auto granted = scope.allow_file(*checked);
    if (!granted)
        return std::unexpected(AppError::internal("fs scope grant: " + granted.error()));
    return {};
}

} // namespace varelix
