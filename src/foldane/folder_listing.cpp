// Reading one folder level from the disk (POSIX directory streams, so names stay bytes
// until they become text, and links are never followed inside the folder).
#include "foldane/folder_listing.h"

#include "core/unicode_text.h"
#include "logfile/log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

namespace varelix::foldane {

namespace {

constexpr std::string_view LOG_TARGET = "varelix_desktop_lib::foldane::commands";

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::string child_path(std::string const& folder, std::string_view name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

} // namespace

int64_t file_time_ms(int64_t seconds, int64_t nanoseconds) {
    if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1'000'000'000)
        return 0;
    return seconds * 1000 + nanoseconds / 1'000'000;
}

std::optional<std::string> extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    auto ext = name.substr(dot + 1);
    if (!is_valid_utf8(ext))
        return std::nullopt;
    return lower_case_full(ext);
}

std::expected<std::string, FoldaneError> canonicalize_path(std::string_view path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(std::filesystem::path(path), error);
    if (error)
        return std::unexpected(
            FoldaneError::path_not_allowed("canonicalize " + std::string(path) + ": " + os_error_text(error)));
    return canonical.string();
}

std::expected<ScanResult, FoldaneError> list_folder(std::string_view path) {
    auto canonical = canonicalize_path(path);
    if (!canonical)
        return std::unexpected(canonical.error());
    struct stat folder_status{};
    if (stat(canonical->c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode))
        return std::unexpected(FoldaneError::path_not_allowed("not a directory: " + utf8_lossy(*canonical)));

    std::unique_ptr<DIR, DirCloser> dir(opendir(canonical->c_str()));
    if (!dir)
        return std::unexpected(FoldaneError::io(std::error_code(errno, std::generic_category())));

    ScanResult result;
    result.canonical_path = utf8_lossy(*canonical);
    if (*canonical != "/")
        result.parent = utf8_lossy(std::filesystem::path(*canonical).parent_path().string());
    int const folder_fd = dirfd(dir.get());
    for (;;) {
        errno = 0;
        dirent const* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                log::debug(LOG_TARGET, "read_dir entry skipped: {}",
                           os_error_text(std::error_code(errno, std::generic_category())));
            break;
        }
        std::string_view raw_name = entry->d_name;
        if (raw_name == "." || raw_name == "..")
            continue;
        auto raw_path = child_path(*canonical, raw_name);
        struct stat status{};
        if (fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            log::debug(LOG_TARGET, "metadata skipped for {}: {}", utf8_lossy(raw_path),
                       os_error_text(std::error_code(errno, std::generic_category())));
            continue;
        }
        FsEntry item;
        item.name = utf8_lossy(raw_name);
        item.canonical_path = utf8_lossy(raw_path);
        item.mtime = file_time_ms(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        if (S_ISDIR(status.st_mode)) {
            item.kind = EntryKind::Folder;
        } else if (S_ISREG(status.st_mode)) {
            item.kind = EntryKind::File;
            item.size = static_cast<int64_t>(status.st_size);
            item.ext = extension_of(raw_name);
        } else {
            continue;
        }
        result.items.push_back(std::move(item));
    }
    return result;
}

} // namespace varelix::foldane
