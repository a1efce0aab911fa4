// The loopback listener and its accept thread; each connection gets a detached thread that
// counts itself out, so a stop never waits for a client that stalls.
#include "mcp/mcp_listener.h"

#include "logfile/log.h"
#include "mcp/mcp_http_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace varelix {

namespace {

// Opens a TCP socket on the loopback address and serves it from one accept thread until a stop is
// asked for. start_mcp_listener prepares the socket and passes it to McpListener, whose
// accept_loop turns away outside peers, enforces the connection limit and starts a thread per
// accepted client. The loop and the connection threads share the configuration, the bridge and the
// connection counter through shared pointers, so these outlive the listener if a client is still
// being served. Once the listener is built, the accept thread is what closes the listening socket.
constexpr std::string_view mcp_target = "varelix_desktop_lib::mcp::server";
constexpr std::chrono::milliseconds accept_pause{40};

// Linux keeps 15 bytes of a thread name.
void name_thread(std::string_view name) {
    // The call fails on a longer name instead of cutting it, so it is cut first:
    // "varelix-mcp-conn" has 16 characters and becomes "varelix-mcp-con".
    std::string const kept(name.substr(0, 15));
    (void)pthread_setname_np(pthread_self(), kept.c_str());
}

// Reads errno, so it must run before another system call can overwrite it.
std::string system_error_text() { return std::strerror(errno); }

} // namespace

bool mcp_peer_is_loopback(sockaddr_storage const& peer) {
    if (peer.ss_family == AF_INET) {
        auto const& address = reinterpret_cast<sockaddr_in const&>(peer);
        return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
    }
    if (peer.ss_family == AF_INET6) {
        auto const& address = reinterpret_cast<sockaddr_in6 const&>(peer);
        return IN6_IS_ADDR_LOOPBACK(&address.sin6_addr);
    }
    return false;
}

// The thread starts inside the initializer list, so m_thread must stay the last member declared:
// the stop flag and counter that accept_loop reads have to exist before it. If thread creation
// throws, the socket still belongs to the caller.
McpListener::McpListener(int socket, uint16_t port, std::shared_ptr<McpServerConfig const> config,
                         std::shared_ptr<McpToolCaller> bridge)
    : m_port(port), m_config(std::move(config)), m_bridge(std::move(bridge)),
      m_thread([this, socket] { accept_loop(socket); }) {}

McpListener::~McpListener() { stop(); }

// May be called again, as the destructor does after an explicit stop: the thread is then no longer
// joinable and nothing happens.
void McpListener::stop() {
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void McpListener::accept_loop(int socket) {
    name_thread("varelix-mcp");
    while (!m_stop.load()) {
        sockaddr_storage peer{};
        socklen_t peer_size = sizeof peer;
        // The listening socket is non-blocking, so with no client waiting this returns at once
        // with an error. On Linux the accepted socket does not inherit that mode.
        int const connection = accept4(socket, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
        if (connection < 0) {
            // Waits for the next connection at most one pause long, so a stop is still seen
            // within the pause while a waiting client is taken at once.
            pollfd waiting{socket, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(accept_pause.count())) < 0)
                std::this_thread::sleep_for(accept_pause);
            continue;
        }
        if (!mcp_peer_is_loopback(peer)) {
            close(connection);
            continue;
        }
        if (m_active_connections->load() >= MCP_MAX_CONNECTIONS) {
            mcp_write_empty(connection, 503);
            close(connection);
            continue;
        }
        // Counted before the thread exists, so the next turn of the loop already sees it. Only
        // this thread adds, so the check above cannot be overtaken: at 7 one more is taken, at 8
        // the next gets a 503.
        m_active_connections->fetch_add(1);
        McpConnection handed{m_config, m_bridge, m_active_connections, connection, m_port};
        try {
            std::thread([handed = std::move(handed)]() mutable {
                name_thread("varelix-mcp-conn");
                mcp_handle_connection(std::move(handed));
            }).detach();
        } catch (std::system_error const&) {
            // mcp_handle_connection never ran for this client, so the slot taken above is given
            // back here.
            m_active_connections->fetch_sub(1);
            log::warn(mcp_target, "MCP : impossible de créer un fil de connexion");
            close(connection);
        }
    }
    close(socket);
}

std::expected<std::unique_ptr<McpListener>, std::string>
start_mcp_listener(std::shared_ptr<McpServerConfig const> config, std::shared_ptr<McpToolCaller> bridge) {
    if (config->token.size() < 32)
        return std::unexpected(std::string("jeton trop court"));
    int const socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return std::unexpected(system_error_text());
    auto fail = [socket] {
        // The text is taken before close, which may change errno.
        auto text = system_error_text();
        close(socket);
        return std::unexpected(text);
    };
    int const reuse = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        return fail();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket, 128) != 0)
        return fail();
    // Without O_NONBLOCK, accept4 would block with no client and the accept loop would not see the
    // stop flag.
    int const flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail();
    socklen_t size = sizeof address;
    // Port 0 was requested, so the real port is known only by asking the bound socket.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return fail();
    try {
        return std::make_unique<McpListener>(socket, ntohs(address.sin_port), std::move(config), std::move(bridge));
    } catch (std::system_error const& error) {
        close(socket);
        return std::unexpected(std::string(error.what()));
    }
}

} // namespace varelix
