// Folder watches on inotify. A watch on a directory reports the directory itself and its
// direct entries only, which is the non-recursive watch the explorer wants. Reads (open,
// access, close without writing) are not changes: the page's own reload would otherwise
// report itself for ever.
#include "platform_linux/linux_file_services.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace varelix::platform {

namespace {

constexpr uint32_t CHANGE_MASK = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(int inotify_fd, int stop_fd, FolderChangeHandler on_change)
        : m_inotify_fd(inotify_fd), m_stop_fd(stop_fd), m_on_change(std::move(on_change)) {
        m_thread = std::thread([this] { run(); });
    }

    ~InotifyFolderWatch() override {
        uint64_t one = 1;
        (void)!write(m_stop_fd, &one, sizeof one);
        m_thread.join();
        close(m_inotify_fd);
        close(m_stop_fd);
    }

private:
    void run() {
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{m_inotify_fd, POLLIN, 0}, {m_stop_fd, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return;
            ssize_t length = read(m_inotify_fd, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            for (ssize_t offset = 0; offset < length;) {
                auto const* event = reinterpret_cast<inotify_event const*>(buffer + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // IN_IGNORED only says the watch ended (the folder went away, already
                // reported by its own event).
                if ((event->mask & IN_IGNORED) == 0)
                    m_on_change();
            }
        }
    }

    int m_inotify_fd;
    int m_stop_fd;
    FolderChangeHandler m_on_change;
    std::thread m_thread;
};

std::string debug_quoted(std::string const& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::expected<std::unique_ptr<FolderWatch>, std::string> LinuxFileServices::watch_folder(
    std::string const& path, FolderChangeHandler on_change) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::unexpected("No path was found. about [" + debug_quoted(path) + "]");
    int inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0)
        return std::unexpected(std::string(std::strerror(errno)));
    if (inotify_add_watch(inotify_fd, path.c_str(), CHANGE_MASK) < 0) {
        std::string text = std::strerror(errno);
        close(inotify_fd);
        return std::unexpected(text);
    }
    int stop_fd = eventfd(0, EFD_CLOEXEC);
    if (stop_fd < 0) {
        std::string text = std::strerror(errno);
        close(inotify_fd);
        return std::unexpected(text);
    }
    return std::make_unique<InotifyFolderWatch>(inotify_fd, stop_fd, std::move(on_change));
}

} // namespace varelix::platform
