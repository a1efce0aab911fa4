// Paths that are not ordinary files, made in a private temporary folder.
#include "support/non_regular_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace varelix::testing {

namespace fs = std::filesystem;

namespace {

// Makes a FIFO, a bound socket, a folder and links, each at a name in the temporary folder that
// held an ordinary file just before. The constructor repeats one sequence: write the file, show it
// to the callback, remove it, then create the special object there. A failing system call ends
// construction with an exception.
[[noreturn]] void fail(std::string const& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void make_socket(fs::path const& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy includes the terminating zero: with Linux's 108-byte sun_path, 107 characters is
    // the longest path that fits.
    if (path.native().size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path.string());
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        fail("socket");
    // bind creates the socket's file, which stays after close; without listen, connections to it
    // are refused.
    int bound = ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address);
    ::close(fd);
    if (bound != 0)
        fail("bind " + path.string());
}

} // namespace

NonRegularFiles::NonRegularFiles(std::string_view extension, std::function<void(fs::path const&)> const& before_swap) {
    auto name = [&](std::string const& stem) { return m_dir.path() / (stem + std::string(extension)); };
    auto ordinary_first = [&](fs::path const& path) {
        write_all(path, "ordinary");
        if (before_swap)
            before_swap(path);
        fs::remove(path);
    };
    auto fifo = name("fifo");
    ordinary_first(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        fail("mkfifo");
    auto socket = name("socket");
    ordinary_first(socket);
    make_socket(socket);
    auto folder = name("folder");
    ordinary_first(folder);
    fs::create_directory(folder);
    m_paths = {{"a FIFO", fifo}, {"a socket", socket}, {"a folder", folder}, {"a character device", "/dev/zero"}};
    for (auto target : {fifo, socket, folder, fs::path("/dev/zero")}) {
        // stem() drops the extension before name() adds it again: fifo.pdf gives link-to-fifo.pdf,
        // and /dev/zero gives link-to-zero.pdf.
        auto link = name("link-to-" + target.stem().string());
        ordinary_first(link);
        fs::create_symlink(target, link);
        m_paths.push_back({"a link to " + target.filename().string(), link});
    }
}

} // namespace varelix::testing
