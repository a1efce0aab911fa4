// replace_file_atomically: temporary file beside the target, permissions kept, fsync, rename.
#include "plugins/file_replace.h"

#include "core/fs_util.h"
#include "logfile/log.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varelix::plugins {

namespace fs = std::filesystem;

namespace {

// Gives 16 hexadecimal digits from 8 random bytes, the high half of each byte first: 0xa7 becomes
// "a7". sodium_init must have succeeded before.
std::string random_suffix() {
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

std::string system_error(std::string_view what) { return std::string(what) + " : " + std::strerror(errno); }

} // namespace

std::expected<void, std::string> replace_file_atomically(fs::path const& target, std::string_view bytes,
                                                         unsigned new_file_mode) {
    // Only a negative result is a failure; a library that is already initialised answers 1.
    if (sodium_init() < 0)
        return std::unexpected(std::string("libsodium indisponible"));
    auto mode = static_cast<mode_t>(new_file_mode);
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    auto folder = target.parent_path();
    // The temporary file lies in the target's own folder because rename cannot move a file from
    // one file system to another.
    auto temporary = folder / ("." + target.filename().string() + ".varelix-" + random_suffix());
    // O_EXCL refuses a name already taken instead of overwriting that file, and 0600 keeps the
    // content private until the final mode is set.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(system_error("création de " + temporary.string()));
    // The error text is built before this is called, so close and unlink can't change the errno it
    // describes.
    auto fail = [&](std::string text) -> std::expected<void, std::string> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(text));
    };
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take only part of the bytes: if 4 of 10 are taken, the next round starts at
        // byte 4. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(system_error("écriture"));
        written += static_cast<size_t>(n);
    }
    // Set explicitly because the process's umask does not apply to fchmod, as it does to the mode
    // given to open.
    if (::fchmod(fd, mode) != 0)
        return fail(system_error("droits"));
    // The content must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return fail(system_error("fsync"));
    int closing = ::close(fd);
    // Cleared before the result is checked, so that fail does not close the descriptor a second
    // time.
    fd = -1;
    if (closing != 0)
        return fail(system_error("fermeture"));
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(system_error("remplacement de " + target.string()));
    auto synced = sync_folder(folder);
    // Only a warning, because the new file is already in place and a failure would tell the caller
    // that the target was unchanged.
    if (!synced)
        log::warn("varelix_desktop_lib::plugins", "fsync du dossier {} : {}", folder.string(), synced.error());
    return {};
}

} // namespace varelix::plugins
