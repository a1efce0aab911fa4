// Starting the local server: the tool list checked once, a fresh token, the listener and
// the bridge of this server.
#pragma once

#include "mcp/mcp_bridge.h"
#include "mcp/mcp_listener.h"
#include "mcp/mcp_state.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>

namespace varelix {

inline constexpr size_t MCP_MAX_TOOLS = 200;
inline constexpr size_t MCP_MAX_TOOLS_BYTES = 524'288;

class LocalMcpServer final : public McpServer {
public:
    LocalMcpServer(std::string token, std::unique_ptr<McpListener> listener, std::shared_ptr<std::atomic<bool>> active,
                   size_t tool_count)
        : m_token(std::move(token)), m_listener(std::move(listener)), m_active(std::move(active)),
          m_tool_count(tool_count) {}

    [[nodiscard]] uint16_t port() const override { return m_listener->port(); }
    [[nodiscard]] std::string const& token() const override { return m_token; }
    [[nodiscard]] size_t tool_count() const override { return m_tool_count; }
    [[nodiscard]] McpListener const& listener() const { return *m_listener; }
    void stop() override;

private:
    std::string m_token;
    std::unique_ptr<McpListener> m_listener;
    std::shared_ptr<std::atomic<bool>> m_active;
    size_t m_tool_count;
};

// The tool definitions as the page sent them: 1 to 200, at most 512 KiB of JSON, each an
// object with a plain `name` and an object `inputSchema`.
[[nodiscard]] std::expected<void, AppError> validate_mcp_tools(nlohmann::json const& tools);

// Starts a server unless one runs (the running one's status is answered then, its tools
// unchanged). The server lock is held throughout, so two starts cannot race.
[[nodiscard]] std::expected<McpStatus, AppError> start_mcp_server(std::shared_ptr<McpState> state,
                                                                  nlohmann::json const& tools,
                                                                  McpBridgeOutlets outlets);

} // namespace varelix
