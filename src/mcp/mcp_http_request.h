// Reading one request head of the local server: the syntax and size rules, then the few
// headers the server looks at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace varelix {

// How the syntax and length rules refuse a request, each with its own status.
enum class McpHttpError { BadRequest, PayloadTooLarge, LengthRequired };

inline constexpr size_t MCP_HEAD_LIMIT = 16'383;
inline constexpr size_t MCP_HEADER_SLOTS = 48;
inline constexpr uint64_t MCP_BODY_LIMIT = 1'048'576;

struct McpRequest {
    std::string method;
    std::string path;
    std::optional<std::string> host;
    std::optional<std::string> authorization;
    bool has_origin = false;
    uint64_t content_length = 0;
    std::string body;
};

struct McpHeadIncomplete {};

// A complete head gives the request (body empty) and the head's length in bytes.
struct McpParsedHead {
    McpRequest request;
    size_t head_length = 0;
};

// Parses the buffer as an HTTP/1.0 or 1.1 head, then applies the header rules: a head not
// complete yet, a parsed request, or the refusal.
[[nodiscard]] std::variant<McpHeadIncomplete, McpParsedHead, McpHttpError> mcp_parse_head(std::string_view buffer);

} // namespace varelix
