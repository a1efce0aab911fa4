// Managed state of the assistant's local MCP bridge: the running server, if any, and the
// outside tool calls waiting for the front end's answer. Each part has its own mutex and
// neither is ever held together with the tenant holder's lock.
#pragma once

#include "app/session_hooks.h"

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace varelix {

class TenantContextHolder;

// What a running local server exposes to the bridge; the server itself lives with the
// assistant module.
class McpServer {
public:
    virtual ~McpServer() = default;
    [[nodiscard]] virtual uint16_t port() const = 0;
    [[nodiscard]] virtual std::string const& token() const = 0; // 64 lower-case hex digits
    [[nodiscard]] virtual size_t tool_count() const = 0;
    // Sets the stop flag and waits for the listener thread.
    virtual void stop() = 0;
};

struct McpStatus {
    std::string url;
    uint16_t port = 0;
    std::string token;
    size_t tools = 0;

    [[nodiscard]] nlohmann::ordered_json to_json() const;
};

struct McpToolAnswer {
    std::string text;
    bool is_error = false;
};

using McpPendingCall = std::function<void(McpToolAnswer)>;

struct McpState {
    std::mutex server_mutex;
    std::unique_ptr<McpServer> server; // guarded by server_mutex

    std::mutex calls_mutex;
    std::map<uint64_t, McpPendingCall> pending_calls; // guarded by calls_mutex
    // Never reset, so a late answer can never reach a newer call of another server.
    std::atomic<uint64_t> next_call_id{0};
};

inline constexpr char const* MCP_STATE_UNAVAILABLE = "état MCP indisponible";

// Stops the running server, if any, then forgets every waiting call (their callers are
// answered by the server's own shutdown). Succeeds also when no server runs.
[[nodiscard]] std::expected<void, AppError> stop_mcp_server(McpState& state);

// At logout the endpoint stops before the session is cleared, so no outside client can
// reach a document afterwards.
void register_mcp_session_hooks(SessionHooks& hooks, std::shared_ptr<McpState> state);

[[nodiscard]] McpStatus mcp_server_status(McpServer const& server);

// The status of the running server, or nothing when none runs.
[[nodiscard]] std::optional<McpStatus> current_mcp_status(McpState& state);

// Needs an open session; hands {text, is_error} to the call waiting under `id`, if one does.
[[nodiscard]] std::expected<void, AppError> mcp_respond(uint64_t id, std::string text, bool is_error,
                                                        McpState& state, TenantContextHolder const& holder);

} // namespace varelix
