// The JSON-RPC side of the local server: initialize, ping, tools/list and tools/call.
// Objects are built with sorted keys (nlohmann::json), so every reply is written with its
// members in ascending byte order.
#pragma once

#include "mcp/mcp_bridge.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace varelix {

[[nodiscard]] nlohmann::json jsonrpc_result(nlohmann::json id, nlohmann::json result);
[[nodiscard]] nlohmann::json jsonrpc_error(nlohmann::json id, int code, std::string_view message);

[[nodiscard]] bool mcp_has_tool(nlohmann::json const& tools, std::string_view name);

// The reply to one message, or nothing for a notification (a message without `id`).
[[nodiscard]] std::optional<nlohmann::json> mcp_dispatch(nlohmann::json const& request, nlohmann::json const& tools,
                                                         McpToolCaller& bridge);

} // namespace varelix
