// File helpers: reads, folder flushes, path containment.
#include "core/fs_util.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace varelix {

namespace {
// Reads files whole, flushes folders and compares paths on top of POSIX calls, with failures
// returned as values. open_regular does the type checks both for read_regular_file, which then
// reads under a cap, and for check_regular_file, which drops the descriptor at once. Descriptor
// closes what open_regular opened on each way out, while read_file_text and sync_folder hold a
// plain descriptor and close it by hand. They all report through errno, so its text is taken
// before a later call can change it.
std::string system_error_text() { return std::strerror(errno); }

// Call it straight after the system call that failed: the text and the number both come from
// errno.
FileReadFailure failure(FileReadFailure::Kind kind) { return FileReadFailure{kind, system_error_text(), errno, 0}; }

FileReadFailure not_regular() { return FileReadFailure{FileReadFailure::Kind::NotRegular, "not a regular file", 0, 0}; }

FileReadFailure too_large(uint64_t size) { return FileReadFailure{FileReadFailure::Kind::TooLarge, "file too large", 0, size}; }

// Owns one descriptor and closes it when destroyed; a negative value counts as none.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The source is left at -1, so a descriptor moved out of open_regular is closed once.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

// A device is not even opened (opening some has effects of its own); the descriptor's
// status then settles it, so a path swapped after the first look is still caught.
std::expected<Descriptor, FileReadFailure> open_regular(std::filesystem::path const& path, uint64_t* size = nullptr) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return std::unexpected(failure(FileReadFailure::Kind::Metadata));
    if (!S_ISREG(status.st_mode))
        return std::unexpected(not_regular());
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // Opening a socket gives ENXIO, so that error counts as a wrong type of file and not as a
    // failed read.
    if (file.get() < 0)
        return std::unexpected(errno == ENXIO ? not_regular() : failure(FileReadFailure::Kind::Read));
    if (::fstat(file.get(), &status) != 0)
        return std::unexpected(failure(FileReadFailure::Kind::Read));
    if (!S_ISREG(status.st_mode))
        return std::unexpected(not_regular());
    if (size)
        *size = static_cast<uint64_t>(status.st_size);
    return file;
}

} // namespace

std::string not_regular_file_text(std::string_view what, std::filesystem::path const& path) {
    return fmt::format("{} is not a regular file: {}", what, path.string());
}

std::expected<std::string, FileReadFailure> read_regular_file(std::filesystem::path const& path, uint64_t cap) {
    uint64_t reported = 0;
    auto file = open_regular(path, &reported);
    if (!file)
        return std::unexpected(file.error());
    // The reported size refuses a big file before any read; the count below refuses one
    // that grows, or that reports less than it holds.
    if (reported > cap)
        return std::unexpected(too_large(reported));
    std::string out;
    // The reported size is at most the cap here, which bounds the reservation too.
    out.reserve(static_cast<size_t>(reported));
    char buffer[1 << 16];
    for (;;) {
        // One byte past the cap is asked for, so that a file exactly at the cap is read.
        uint64_t room = cap - std::min<uint64_t>(cap, out.size()) + 1;
        ssize_t n = ::read(file->get(), buffer, static_cast<size_t>(std::min<uint64_t>(room, sizeof buffer)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(failure(FileReadFailure::Kind::Read));
        }
        if (n == 0)
            return out;
        // With a cap of 10 and 10 bytes held, room is 1: a read of 0 ends the file normally, while
        // a read of 1 makes 11 and refuses the whole file.
        if (out.size() + static_cast<uint64_t>(n) > cap)
            return std::unexpected(too_large(out.size() + static_cast<uint64_t>(n)));
        out.append(buffer, static_cast<size_t>(n));
    }
}

std::expected<void, FileReadFailure> check_regular_file(std::filesystem::path const& path) {
    auto file = open_regular(path);
    if (!file)
        return std::unexpected(file.error());
    return {};
}

std::expected<std::string, std::string> read_file_text(std::filesystem::path const& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(system_error_text());
    std::string out;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Taken before the close, which may change errno.
            auto error = system_error_text();
            ::close(fd);
            return std::unexpected(error);
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::expected<void, std::string> sync_folder(std::filesystem::path const& folder) {
    // The parent path of a bare file name is empty and stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(system_error_text());
    int rc = ::fsync(fd);
    auto error = rc != 0 ? system_error_text() : std::string();
    ::close(fd);
    if (rc != 0)
        return std::unexpected(error);
    return {};
}

// Walks both paths in step until the folder runs out: /a/b/c is inside /a/b because /, a and b
// match, while /a is not, since it ends before b.
bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder) {
    if (folder.empty())
        return false;
    auto file_it = file.begin();
    for (auto const& component : folder) {
        // A trailing slash, as in /a/b/, yields an empty last component that must not be compared.
        if (component.empty())
            continue;
        if (file_it == file.end() || *file_it != component)
            return false;
        ++file_it;
    }
    return true;
}

} // namespace varelix
