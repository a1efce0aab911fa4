// Socket reads and writes of the local server: reads bounded by the request's deadline,
// and the one response each connection gets.
#pragma once

#include "mcp/mcp_http_request.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varelix {

using McpDeadline = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::seconds MCP_SOCKET_TIMEOUT{10};

// Reads once into `out` (at most `capacity` bytes); a timeout, an error, the end of the
// stream or a passed deadline is BadRequest.
[[nodiscard]] std::expected<size_t, McpHttpError> mcp_read_with_deadline(int socket, char* out, size_t capacity,
                                                                         McpDeadline deadline);

using McpExtraHeader = std::optional<std::pair<std::string_view, std::string_view>>;

[[nodiscard]] std::expected<void, std::string> mcp_write_response(int socket, int status, std::string_view reason,
                                                                  McpExtraHeader extra, std::string_view body);

void mcp_write_json_ok(int socket, nlohmann::json const& value);
void mcp_write_body_error(int socket, McpHttpError error);
// A refusal with an empty body: 202, 403, 404, 401 and 405 (with their extra header), 503.
void mcp_write_empty(int socket, int status);

} // namespace varelix
