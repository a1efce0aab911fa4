// File helpers: reads, durable writes, folder flushes, path containment.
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

std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target, std::string_view bytes,
                                                       std::filesystem::path const& temporary) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(system_error_text());
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            auto error = system_error_text();
            ::close(fd);
            return std::unexpected(error);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (::fsync(fd) != 0) {
        auto error = system_error_text();
        ::close(fd);
        return std::unexpected(error);
    }
    if (::close(fd) != 0)
        return std::unexpected(system_error_text());
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return std::unexpected(system_error_text());
    auto synced = sync_folder(target.parent_path());
    if (!synced)
        return std::unexpected(synced.error());
    return {};
}

std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target, std::string_view bytes) {
    auto temporary = target;
    temporary += ".tmp";
    return write_file_atomically(target, bytes, temporary);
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
