// The listening socket of the local server on 127.0.0.1 and its accept thread, which hands
// each loopback connection to a connection thread of its own (at most 8 at a time).
#pragma once

#include "mcp/mcp_connection.h"

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <thread>

namespace varelix {

inline constexpr size_t MCP_MAX_CONNECTIONS = 8;

// IPv4 127.0.0.0/8 or IPv6 ::1; any other peer is closed without a reply.
[[nodiscard]] bool mcp_peer_is_loopback(sockaddr_storage const& peer);

class McpListener {
public:
    McpListener(int socket, uint16_t port, std::shared_ptr<McpServerConfig const> config,
                std::shared_ptr<McpToolCaller> bridge);
    McpListener(McpListener const&) = delete;
    McpListener& operator=(McpListener const&) = delete;
    // Stops the accept thread and waits for it, so the port is closed once this returns.
    ~McpListener();

    [[nodiscard]] uint16_t port() const { return m_port; }
    // Connections being handled; their threads count themselves out when they end.
    [[nodiscard]] size_t active_connections() const { return m_active_connections->load(); }
    void stop();

private:
    void accept_loop(int socket);

    uint16_t m_port;
    std::shared_ptr<McpServerConfig const> m_config;
    std::shared_ptr<McpToolCaller> m_bridge;
    std::shared_ptr<std::atomic<size_t>> m_active_connections = std::make_shared<std::atomic<size_t>>(0);
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Binds 127.0.0.1 on a port the system picks; the system's error text on failure.
[[nodiscard]] std::expected<std::unique_ptr<McpListener>, std::string>
start_mcp_listener(std::shared_ptr<McpServerConfig const> config, std::shared_ptr<McpToolCaller> bridge);

} // namespace varelix
