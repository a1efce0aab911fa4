// File helpers: reads, folder flushes, path containment.
#include "core/fs_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace varelix {

namespace {
std::string system_error_text() { return std::strerror(errno); }
} // namespace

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

bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder) {
    if (folder.empty())
        return false;
    auto file_it = file.begin();
    for (auto const& component : folder) {
        if (component.empty())
            continue;
        if (file_it == file.end() || *file_it != component)
            return false;
        ++file_it;
    }
    return true;
}

} // namespace varelix
