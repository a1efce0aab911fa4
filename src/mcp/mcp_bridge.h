// Carries each outside tool call to the page that owns the tools and waits for its answer.
// Every outcome, refusals and silence included, comes back as a tool result with a French
// text, never as a protocol error.
#pragma once

#include "mcp/mcp_state.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varelix {

inline constexpr char const* MCP_REGISTRY_UNAVAILABLE = "État interne indisponible.";
inline constexpr char const* MCP_SERVER_STOPPED = "Le serveur MCP d'VARELIX est arrêté.";
inline constexpr char const* MCP_TOO_MANY_CALLS = "Trop d'appels en attente dans VARELIX ; réessayez.";
inline constexpr char const* MCP_NOT_DELIVERED = "VARELIX n'a pas pu transmettre l'appel à son interface.";
inline constexpr char const* MCP_NO_REPLY = "Pas de réponse d'VARELIX dans le délai imparti (document fermé, ou décision "
                                            "de l'utilisateur en attente).";

inline constexpr size_t MCP_MAX_WAITING_CALLS = 16;
inline constexpr std::chrono::seconds MCP_CALL_WAIT{120};

// What connection handling sees of the bridge.
class McpToolCaller {
public:
    virtual ~McpToolCaller() = default;
    // The page's answer, or the text of a refusal before the call reached the page.
    [[nodiscard]] virtual std::expected<McpToolAnswer, std::string> call_tool(std::string const& name,
                                                                              nlohmann::json const& arguments) = 0;
};

// One finished call that reached the page, for the assistant's audit log.
struct McpCallRecord {
    std::string tool;
    std::optional<McpToolAnswer> answer; // none when the page never answered
    size_t argument_bytes = 0;
    int64_t duration_ms = 0;
};

struct McpBridgeOutlets {
    // Sends "mcp://call" with its payload; false when the event could not be sent.
    std::function<bool(nlohmann::ordered_json const&)> emit_call;
    // Writes the audit row of a finished call; failures are the writer's to log.
    std::function<void(McpCallRecord const&)> record_call;
};

class McpBridge final : public McpToolCaller {
public:
    // The state is held weakly: the state owns the server, which owns this bridge.
    McpBridge(std::weak_ptr<McpState> state, std::shared_ptr<std::atomic<bool>> active, McpBridgeOutlets outlets,
              std::chrono::milliseconds wait = MCP_CALL_WAIT);

    [[nodiscard]] std::expected<McpToolAnswer, std::string> call_tool(std::string const& name,
                                                                      nlohmann::json const& arguments) override;

private:
    std::weak_ptr<McpState> m_state;
    std::shared_ptr<std::atomic<bool>> m_active;
    McpBridgeOutlets m_outlets;
    std::chrono::milliseconds m_wait;
};

} // namespace varelix
