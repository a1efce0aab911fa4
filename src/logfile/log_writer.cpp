// Standard error and the rotating log file. The size check uses the counter kept in
// memory, never the file system, so a record costs one write per output.
#include "logfile/log_writer.h"

#include "core/private_files.h"
#include "logfile/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace varelix::log {

namespace {

// Sends finished records to standard error and then to a log file that rotates by size.
// open_log_file installs the file, write_record appends to it and replaces it when full, and
// close_log_file drops it. The three go through set_file under log_file_mutex, which keeps the
// open descriptor and its lock-free copy for the crash handler in step.
struct RotatingLogFile {
    std::filesystem::path path;
    int fd = -1;
    uint64_t bytes_written = 0;
};

std::mutex stderr_mutex;
std::mutex log_file_mutex;
std::optional<RotatingLogFile> log_file; // guarded by log_file_mutex
std::atomic<int> crash_fd{-1};

// write may take only part of the bytes: if 60 of 100 go out, the loop sends the other 40. An
// interrupted call is tried again.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int open_append(std::filesystem::path const& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, PRIVATE_FILE_MODE);
}

// The caller must hold log_file_mutex. This closes the previous descriptor, so next must carry a
// different one.
void set_file(std::optional<RotatingLogFile> next) {
    if (log_file && log_file->fd >= 0)
        ::close(log_file->fd);
    log_file = std::move(next);
    crash_fd.store(log_file ? log_file->fd : -1);
}

} // namespace

void write_record(std::string_view bytes) {
    if (bytes.empty())
        return;
    {
        std::lock_guard lock(stderr_mutex);
        (void)write_all(STDERR_FILENO, bytes);
    }
    std::lock_guard lock(log_file_mutex);
    if (!log_file)
        return;
    // The check comes before the write, so a record is not split between files. With 2097100 bytes
    // counted, 52 more still fit exactly; 53 rotate first.
    if (log_file->bytes_written + bytes.size() > MAX_LOG_BYTES) {
        auto backup = log_file->path.parent_path() / "varelix.1.log";
        (void)::rename(log_file->path.c_str(), backup.c_str());
        int fd = open_append(log_file->path);
        if (fd < 0) {
            // Without a new file, later records go to standard error only, until open_log_file is
            // called again.
            set_file(std::nullopt);
            return;
        }
        set_file(RotatingLogFile{log_file->path, fd, 0});
    }
    if (write_all(log_file->fd, bytes))
        log_file->bytes_written += bytes.size();
}

void open_log_file(std::filesystem::path const& base_folder) {
    auto folder = base_folder / "journaux";
    auto created = create_private_folders(folder);
    if (!created) {
        warn(lib, "journal sur disque indisponible : {}", created.error());
        return;
    }
    auto path = folder / "varelix.log";
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && static_cast<uint64_t>(status.st_size) >= MAX_LOG_BYTES) {
        auto backup = folder / "varelix.1.log";
        (void)::rename(path.c_str(), backup.c_str());
    }
    int fd = open_append(path);
    if (fd < 0) {
        warn(lib, "journal sur disque indisponible : {}", std::strerror(errno));
        return;
    }
    uint64_t size = 0;
    // Appending continues an existing file, so the counter starts from its present size.
    if (::fstat(fd, &status) == 0)
        size = static_cast<uint64_t>(status.st_size);
    {
        std::lock_guard lock(log_file_mutex);
        set_file(RotatingLogFile{path, fd, size});
    }
    // Logged after the lock is released: info ends in write_record, which takes log_file_mutex
    // again, and std::mutex is not recursive.
    info(lib, "journal : {}", path.string());
}

void close_log_file() {
    std::lock_guard lock(log_file_mutex);
    set_file(std::nullopt);
}

uint64_t log_file_bytes_written() {
    std::lock_guard lock(log_file_mutex);
    return log_file ? log_file->bytes_written : 0;
}

// Reads the atomic copy, since the signal may have interrupted a thread that holds log_file_mutex.
int log_file_descriptor_for_crash() { return crash_fd.load(); }

} // namespace varelix::log
