// create_unique_file, write_file_atomically and replace_file_atomically: one write path.
#include "core/atomic_write.h"

#include "core/fs_util.h"
#include "core/ids.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace varelix {

namespace fs = std::filesystem;

namespace {

constexpr int NAME_ATTEMPTS = 8;

std::string random_suffix() {
    std::array<std::uint8_t, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return to_hex(bytes);
}

std::string system_error(std::string_view what) { return std::string(what) + " : " + std::strerror(errno); }

// At most this much per write: one write of hundreds of megabytes has the kernel look for
// large contiguous blocks of page cache all at once, which can cost several times the copy.
constexpr size_t WRITE_PIECE_BYTES = size_t{128} << 10;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), WRITE_PIECE_BYTES));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A link is replaced as itself; any other entry that is no regular file is refused.
std::expected<void, std::string> refuse_special_target(fs::path const& target) {
    struct stat existing{};
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return std::unexpected("remplacement de " + target.string() + " : pas un fichier ordinaire");
    return {};
}

// The common path: `mode` is applied to the temporary file before the rename, so the
// target never appears with wider rights than asked.
std::expected<void, std::string> write_through(fs::path const& target, std::string_view bytes, fs::path const& stem,
                                               mode_t mode) {
    // A device, a pipe or a socket at the target is no file of ours to replace.
    if (auto refused = refuse_special_target(target); !refused)
        return refused;
    auto created = create_unique_file(stem, 0600);
    if (!created)
        return std::unexpected("création de " + stem.string() + ".* : " + std::strerror(created.error()));
    auto [fd, temporary] = *created;
    auto fail = [&](std::string text) -> std::expected<void, std::string> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(text));
    };
    if (!write_all(fd, bytes))
        return fail(system_error("écriture de " + temporary.string()));
    if (::fchmod(fd, mode) != 0)
        return fail(system_error("droits de " + temporary.string()));
    if (::fsync(fd) != 0)
        return fail(system_error("fsync de " + temporary.string()));
    int closing = ::close(fd);
    fd = -1;
    if (closing != 0)
        return fail(system_error("fermeture de " + temporary.string()));
    if (auto refused = refuse_special_target(target); !refused)
        return fail(refused.error());
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(system_error("remplacement de " + target.string()));
    auto synced = sync_folder(target.parent_path());
    if (!synced)
        return std::unexpected("fsync du dossier " + target.parent_path().string() + " : " + synced.error());
    return {};
}

} // namespace

std::expected<UniqueFile, int> create_unique_file(fs::path const& stem, unsigned mode) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        auto path = stem;
        path += "." + random_suffix();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0)
            return UniqueFile{fd, std::move(path)};
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

std::expected<void, std::string> write_file_atomically(fs::path const& target, std::string_view bytes,
                                                       fs::path const& temporary_stem) {
    return write_through(target, bytes, temporary_stem, 0600);
}

std::expected<void, std::string> write_file_atomically(fs::path const& target, std::string_view bytes) {
    auto stem = target;
    stem += ".tmp";
    return write_through(target, bytes, stem, 0600);
}

std::expected<void, std::string> replace_file_atomically(fs::path const& target, std::string_view bytes,
                                                         unsigned new_file_mode) {
    auto mode = static_cast<mode_t>(new_file_mode);
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    auto stem = target.parent_path() / ("." + target.filename().string() + ".varelix");
    return write_through(target, bytes, stem, mode);
}

} // namespace varelix
