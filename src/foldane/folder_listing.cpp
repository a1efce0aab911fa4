// Reading one folder level from the disk (POSIX directory streams, so names stay bytes
// until they become text, and links are never followed inside the folder).
#include "foldane/folder_listing.h"

#include "core/unicode_text.h"
#include "logfile/log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace varelix::foldane {

namespace {

constexpr std::string_view LOG_TARGET = "varelix_desktop_lib::foldane::commands";

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::string child_path(std::string const& folder, std::string_view name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

struct EntryStatus {
    struct stat status{};
    int error = 0; // errno of a status that could not be taken
};

// Below this many entries one thread takes every status; above, the statuses are taken on
// several threads, since the time of a large folder's listing is almost all these calls.
constexpr size_t STATUSES_PER_THREAD = 256;
constexpr size_t MAX_STATUS_THREADS = 4;

void take_statuses(int folder_fd, std::span<std::string const> names, std::span<EntryStatus> out) {
    for (size_t i = 0; i < names.size(); ++i)
        if (fstatat(folder_fd, names[i].c_str(), &out[i].status, AT_SYMLINK_NOFOLLOW) != 0)
            out[i].error = errno;
}

// Each entry's own status (links not followed), in the order of the names.
std::vector<EntryStatus> statuses_of(int folder_fd, std::vector<std::string> const& names) {
    std::vector<EntryStatus> statuses(names.size());
    size_t const threads = std::min(MAX_STATUS_THREADS, (names.size() + STATUSES_PER_THREAD - 1) / STATUSES_PER_THREAD);
    if (threads <= 1) {
        take_statuses(folder_fd, names, statuses);
        return statuses;
    }
    size_t const share = (names.size() + threads - 1) / threads;
    std::vector<std::jthread> helpers;
    for (size_t start = share; start < names.size(); start += share) {
        size_t const count = std::min(share, names.size() - start);
        helpers.emplace_back([&, start, count] {
            take_statuses(folder_fd, std::span(names).subspan(start, count), std::span(statuses).subspan(start, count));
        });
    }
    take_statuses(folder_fd, std::span(names).first(std::min(share, names.size())), statuses);
    return statuses; // the helpers join here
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
    std::vector<std::string> names;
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
        if (raw_name != "." && raw_name != "..")
            names.emplace_back(raw_name);
    }
    auto statuses = statuses_of(folder_fd, names);

    result.items.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        auto const& raw_name = names[i];
        auto const& [status, error] = statuses[i];
        if (error != 0) {
            log::debug(LOG_TARGET, "metadata skipped for {}: {}", utf8_lossy(child_path(*canonical, raw_name)),
                       os_error_text(std::error_code(error, std::generic_category())));
            continue;
        }
        FsEntry item;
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
        item.name = utf8_lossy(raw_name);
        // The same text as the whole raw path made valid: the '/' between them is ASCII, so
        // no byte sequence runs across it.
        item.canonical_path = child_path(result.canonical_path, item.name);
        result.items.push_back(std::move(item));
    }
    return result;
}

} // namespace varelix::foldane
