// read_file_capped: the size is checked before reading, and the read itself stops one byte
// past the cap, so a file that grows after the check still costs at most cap + 1 bytes.
#include "backup/capped_read.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return std::unexpected(system_error());
    if (static_cast<uint64_t>(info.st_size) > cap)
        return std::unexpected(too_large(static_cast<uint64_t>(info.st_size), cap));
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::unexpected(system_error());

    std::string bytes;
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    uint64_t const limit = cap + 1;
    uint64_t total = 0;
    while (total < limit) {
        if (total == bytes.size())
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit, std::max<uint64_t>(total * 2, 65536))));
        size_t const room = static_cast<size_t>(std::min<uint64_t>(bytes.size(), limit) - total);
        ssize_t n = ::read(file.get(), bytes.data() + total, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::unexpected(system_error());
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
    }
    if (total > cap)
        return std::unexpected(too_large(total, cap));
    bytes.resize(static_cast<size_t>(total));
    return bytes;
}

} // namespace varelix::backup
