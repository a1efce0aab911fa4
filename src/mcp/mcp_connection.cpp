// One request per connection: sizes first, then Host, Origin, token, path and method, so a
// refused request never reaches the JSON-RPC side.
#include "mcp/mcp_connection.h"

#include "core/json_depth.h"
#include "mcp/mcp_http_io.h"
#include "mcp/mcp_jsonrpc.h"
#include "mcp/mcp_token.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <variant>

namespace varelix {

namespace {

// Takes one accepted socket from its first byte to its close. mcp_handle_connection sets the
// socket up and fixes one deadline, and answer then reads the head, runs the checks in order,
// reads the body, and passes the parsed message to mcp_dispatch. Each check that fails writes its
// own response and returns at once, so one response at most is attempted. The deadline is shared
// by the head and body reads, while the tool call that may follow is bounded by the bridge's own
// wait.
constexpr std::chrono::seconds request_deadline{15};
constexpr size_t head_chunk = 2'048;
constexpr size_t body_chunk = 4'096;

// Clearing O_NONBLOCK matters because the receive and send timeouts only act on blocking calls; on
// a non-blocking socket a read would fail at once when no bytes are there yet.
void prepare(int socket) {
    int const flags = fcntl(socket, F_GETFL);
    if (flags >= 0)
        (void)fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
    timeval timeout{MCP_SOCKET_TIMEOUT.count(), 0};
    (void)setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    (void)setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

std::string ascii_lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// The port is required and must be the server's own: with port 8080, "LocalHost:8080" passes,
// while "localhost" and "localhost:80" do not. A missing Host is refused.
bool host_allowed(std::optional<std::string> const& host, uint16_t port) {
    if (!host)
        return false;
    auto const lowered = ascii_lower(*host);
    auto const suffix = ":" + std::to_string(port);
    return lowered == "127.0.0.1" + suffix || lowered == "localhost" + suffix;
}

bool token_accepted(std::optional<std::string> const& authorization, std::string const& token) {
    // "Bearer " is seven characters, so the size test keeps both substr calls in range. A header
    // of just the scheme was trimmed to six characters by the head parser and stops here.
    if (!authorization || authorization->size() < 7)
        return false;
    auto const prefix = std::string_view(*authorization).substr(0, 7);
    if (prefix != "Bearer " && prefix != "bearer ")
        return false;
    auto offered = std::string_view(*authorization).substr(7);
    auto const first = offered.find_first_not_of(" \t");
    offered = first == std::string_view::npos ? std::string_view() : offered.substr(first);
    return mcp_token_matches(offered, token);
}

// The head, then whatever body bytes came with it; a refusal ends the request.
std::variant<McpRequest, McpHttpError> read_request(int socket, McpDeadline deadline) {
    std::string buffer;
    std::array<char, body_chunk> chunk{};
    while (true) {
        auto parsed = mcp_parse_head(buffer);
        if (auto* error = std::get_if<McpHttpError>(&parsed))
            return *error;
        if (auto* head = std::get_if<McpParsedHead>(&parsed)) {
            auto request = std::move(head->request);
            // substr clamps to what has arrived: with 300 bytes buffered, a 200-byte head and a
            // content length of 500, the body starts with 100 bytes and read_body fetches the
            // other 400. Bytes beyond the content length are dropped.
            request.body = buffer.substr(head->head_length, request.content_length);
            return request;
        }
        // The limit is tested only while the head is incomplete, before the next read. A buffer of
        // 16,383 bytes may therefore still grow by one chunk of 2,048, and a head completed by
        // that chunk is accepted.
        if (buffer.size() > MCP_HEAD_LIMIT)
            return McpHttpError::PayloadTooLarge;
        auto read = mcp_read_with_deadline(socket, chunk.data(), head_chunk, deadline);
        if (!read)
            return read.error();
        buffer.append(chunk.data(), *read);
    }
}

std::optional<McpHttpError> read_body(int socket, McpRequest& request, McpDeadline deadline) {
    std::array<char, body_chunk> chunk{};
    while (request.body.size() < request.content_length) {
        auto read = mcp_read_with_deadline(socket, chunk.data(), chunk.size(), deadline);
        if (!read)
            return read.error();
        auto const missing = request.content_length - request.body.size();
        // A peer may send more than it announced; taking no more than the missing bytes keeps the
        // body at exactly content_length.
        request.body.append(chunk.data(), std::min<size_t>(*read, missing));
    }
    return std::nullopt;
}

void answer(McpConnection const& connection, McpDeadline deadline) {
    int const socket = connection.socket;
    auto read = read_request(socket, deadline);
    if (auto* error = std::get_if<McpHttpError>(&read))
        return mcp_write_body_error(socket, *error);
    auto& request = std::get<McpRequest>(read);
    if (!host_allowed(request.host, connection.port) || request.has_origin)
        return mcp_write_empty(socket, 403);
    if (!token_accepted(request.authorization, connection.config->token))
        return mcp_write_empty(socket, 401);
    if (request.path != "/mcp")
        return mcp_write_empty(socket, 404);
    if (request.method != "POST")
        return mcp_write_empty(socket, 405);
    // The body is read only after all the head checks pass, so a refused request does not hold the
    // thread until its body arrives.
    if (auto error = read_body(socket, request, deadline))
        return mcp_write_body_error(socket, *error);
    // Refused before parsing: the reply would copy and print the id and params recursively.
    if (json_nesting_exceeds(request.body))
        return mcp_write_json_ok(socket, jsonrpc_error(nullptr, -32600, "Invalid Request"));
    auto const message = nlohmann::json::parse(request.body, nullptr, false);
    if (message.is_discarded())
        return mcp_write_json_ok(socket, jsonrpc_error(nullptr, -32700, "Parse error"));
    // For tools/call this blocks until the page answers or the bridge gives up. An empty reply
    // means the message was a notification, which gets 202 and no JSON.
    auto reply = mcp_dispatch(message, connection.config->tools, *connection.bridge);
    if (!reply)
        return mcp_write_empty(socket, 202);
    mcp_write_json_ok(socket, *reply);
}

} // namespace

void mcp_handle_connection(McpConnection connection) {
    prepare(connection.socket);
    auto const deadline = std::chrono::steady_clock::now() + request_deadline;
    answer(connection, deadline);
    // The socket closes before the count drops, so the counter does not show a connection as gone
    // while its descriptor is still open.
    close(connection.socket);
    connection.active_connections->fetch_sub(1);
}

} // namespace varelix
