/*
 * Removes one file, link or whole directory tree. remove_entry_at tries to open the name as a
 * directory; what is not one is unlinked, otherwise empty_directory clears it by calling
 * remove_entry_at for each entry, and the emptied directory goes last. Names are taken relative to
 * the parent's open handle, so one handle stays open per level of depth. The first error stops the
 * walk and is returned.
 */
#include "foldane/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace varelix::foldane {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::error_code remove_entry_at(int parent_fd, char const* name);

// Empties the directory open at `fd` (the handle is taken over).
std::error_code empty_directory(int fd) {
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        // fdopendir owns the handle only on success, so it is closed by hand here. The error is
        // saved first because close may change errno.
        auto error = last_error();
        close(fd);
        return error;
    }
    int dir_fd = dirfd(dir.get());
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        dirent* entry = readdir(dir.get());
        if (!entry)
            return errno == 0 ? std::error_code{} : last_error();
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (auto error = remove_entry_at(dir_fd, entry->d_name))
            return error;
    }
}

std::error_code remove_entry_at(int parent_fd, char const* name) {
    int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link, a file or anything else that is not a directory of its own: one unlink.
        if (errno == ENOTDIR || errno == ELOOP)
            return unlinkat(parent_fd, name, 0) == 0 ? std::error_code{} : last_error();
        return last_error();
    }
    if (auto error = empty_directory(fd))
        return error;
    return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 ? std::error_code{} : last_error();
}

} // namespace

std::error_code remove_tree(std::string const& path) { return remove_entry_at(AT_FDCWD, path.c_str()); }

} // namespace varelix::foldane
