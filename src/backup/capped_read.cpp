// read_file_capped: the size is checked before reading, and the read itself never holds
// more than the cap, so a file that grows after the check costs no more memory.
#include "backup/capped_read.h"

#include "core/own_folders.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace varelix::backup {

namespace {

AppError too_large(uint64_t size, uint64_t cap) {
    return AppError::invalid_input(fmt::format(
        "Base trop volumineuse pour le backup v1 ({} bytes, max {}) \u2014 le d\u00e9coupage arrivera avec la tranche 2",
        size, cap));
}

AppError system_error() { return AppError::internal(std::strerror(errno)); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::expected<std::string, AppError> read_file_capped(std::filesystem::path const& path, uint64_t cap) {
    if (has_nul(path.native()))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return std::unexpected(system_error());
    if (static_cast<uint64_t>(info.st_size) > cap)
        return std::unexpected(too_large(static_cast<uint64_t>(info.st_size), cap));
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::unexpected(system_error());

    auto read_some = [&](char* into, size_t count) {
        ssize_t n;
        do
            n = ::read(file.get(), into, count);
        while (n < 0 && errno == EINTR);
        return n;
    };
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t total = 0;
    while (total < bytes.size()) {
        ssize_t n = read_some(bytes.data() + total, bytes.size() - total);
        if (n < 0)
            return std::unexpected(system_error());
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    if (total < bytes.size()) {
        bytes.resize(total);
        return bytes;
    }
    // The file may have grown since its size was read: what follows, but never past the cap.
    std::array<char, 65536> chunk{};
    while (true) {
        ssize_t n = read_some(chunk.data(), chunk.size());
        if (n < 0)
            return std::unexpected(system_error());
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<size_t>(n) > cap)
            return std::unexpected(too_large(bytes.size() + static_cast<size_t>(n), cap));
        bytes.append(chunk.data(), static_cast<size_t>(n));
    }
}

} // namespace varelix::backup
