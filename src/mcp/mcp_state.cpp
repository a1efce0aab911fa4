// Operations of the MCP bridge's state used by the dispatcher and by logout.
#include "mcp/mcp_state.h"

#include "db/tenant_context_holder.h"
#include "logfile/log.h"

namespace varelix {

namespace {
// Reads, stops and answers through the shared McpState, whose server and waiting calls sit behind
// separate mutexes. Both stop_mcp_server and mcp_respond take what they need out of the state
// under a lock and do the slow part after releasing it. The logout hook leads to the same
// stop_mcp_server as a direct stop.
constexpr std::string_view mcp_target = "varelix_desktop_lib::mcp::server";
} // namespace

// ordered_json keeps insertion order, so the members come out as url, port, token, tools. The
// bearer token is included in clear text.
nlohmann::ordered_json McpStatus::to_json() const {
    nlohmann::ordered_json out;
    out["url"] = url;
    out["port"] = port;
    out["token"] = token;
    out["tools"] = tools;
    return out;
}

McpStatus mcp_server_status(McpServer const& server) {
    return McpStatus{"http://127.0.0.1:" + std::to_string(server.port()) + "/mcp", server.port(), server.token(),
                     server.tool_count()};
}

std::optional<McpStatus> current_mcp_status(McpState& state) {
    std::lock_guard lock(state.server_mutex);
    if (!state.server)
        return std::nullopt;
    return mcp_server_status(*state.server);
}

void register_mcp_session_hooks(SessionHooks& hooks, std::shared_ptr<McpState> state) {
    // The hook keeps its own shared pointer, so the state lives at least as long as the hook.
    hooks.on_logout("arrêt du serveur MCP", [state = std::move(state)] { return stop_mcp_server(*state); });
}

std::expected<void, AppError> stop_mcp_server(McpState& state) {
    std::unique_ptr<McpServer> running;
    {
        std::lock_guard lock(state.server_mutex);
        // Moving the server out leaves null behind, so a second stop finds nothing to do. The join
        // in stop() then runs without the lock and does not hold up status requests.
        running = std::move(state.server);
    }
    if (running) {
        running->stop();
        log::info(mcp_target, "serveur MCP local arrêté");
    }
    std::lock_guard lock(state.calls_mutex);
    state.pending_calls.clear();
    return {};
}

std::expected<void, AppError> mcp_respond(uint64_t id, std::string text, bool is_error, McpState& state,
                                          TenantContextHolder const& holder) {
    // Checked before the call is looked up: without a session the call stays in the map and can
    // still be answered later.
    auto session = holder.tenant_context_current();
    if (!session)
        return std::unexpected(session.error());
    McpPendingCall waiting;
    {
        std::lock_guard lock(state.calls_mutex);
        auto it = state.pending_calls.find(id);
        // An unknown id is no error: a late or repeated answer is dropped quietly.
        if (it == state.pending_calls.end())
            return {};
        waiting = std::move(it->second);
        // Removed under the same lock as the lookup, so of two answers for one id a single one
        // gets the callback.
        state.pending_calls.erase(it);
    }
    // Answered outside the lock: the waiting call may take its time to write its reply.
    waiting(McpToolAnswer{std::move(text), is_error});
    return {};
}

} // namespace varelix
