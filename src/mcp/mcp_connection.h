// One connection of the local server: one request read and checked (sizes, Host, Origin,
// token, path, method), one response, then the socket closes.
#pragma once

#include "mcp/mcp_bridge.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace varelix {

// Shared read-only by the accept thread and every connection thread.
struct McpServerConfig {
    std::string token;
    nlohmann::json tools;
};

struct McpConnection {
    std::shared_ptr<McpServerConfig const> config;
    std::shared_ptr<McpToolCaller> bridge;
    std::shared_ptr<std::atomic<size_t>> active_connections;
    int socket = -1;
    uint16_t port = 0;
};

// Always closes the socket and counts the connection out before it returns.
void mcp_handle_connection(McpConnection connection);

} // namespace varelix
