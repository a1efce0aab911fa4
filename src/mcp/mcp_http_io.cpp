// Reads bounded by the request's deadline and the fixed response format of the local server.
#include "mcp/mcp_http_io.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>

namespace varelix {

namespace {

// Moves bytes between a blocking socket and the rest of the server. Reads go through
// mcp_read_with_deadline, which shortens the socket's receive timeout to the time left before each
// read, so a peer that sends slowly cannot restart the clock with every byte. Responses all go
// through mcp_write_response, which builds the head and body in one string and hands it to
// write_all. The three helpers after it choose the status, the extra header and the body, and drop
// the write result because the connection closes afterwards anyway.
void set_read_timeout(int socket, std::chrono::microseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1'000'000);
    if (value.tv_sec == 0 && value.tv_usec == 0)
        value.tv_usec = 1; // zero would mean no timeout at all
    (void)setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

std::expected<void, std::string> write_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the buffer, so the loop drops the written prefix and tries
        // again with the rest. MSG_NOSIGNAL turns a peer that has closed into an error return;
        // without it SIGPIPE could end the whole process.
        auto const written = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(std::string(std::strerror(errno)));
        }
        if (written == 0)
            return std::unexpected(std::string("failed to write whole buffer"));
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

// A status that is not listed gets the 503 phrase, so a new status needs its own case here.
std::string_view reason_of(int status) {
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    default: return "Service Unavailable";
    }
}

McpExtraHeader extra_header_of(int status) {
    if (status == 401)
        return std::pair{std::string_view("WWW-Authenticate"), std::string_view("Bearer")};
    if (status == 405)
        return std::pair{std::string_view("Allow"), std::string_view("POST")};
    return std::nullopt;
}

} // namespace

std::expected<size_t, McpHttpError> mcp_read_with_deadline(int socket, char* out, size_t capacity,
                                                           McpDeadline deadline) {
    // The cast truncates, so less than one microsecond left counts as a passed deadline and no
    // read is tried.
    auto const left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return std::unexpected(McpHttpError::BadRequest);
    // With 12 seconds left the read may wait 10, the socket limit; with 3 left it may wait 3. This
    // replaces the receive timeout set when the connection was prepared.
    set_read_timeout(socket, std::min<std::chrono::microseconds>(left, MCP_SOCKET_TIMEOUT));
    while (true) {
        auto const received = recv(socket, out, capacity, 0);
        if (received < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed its side. It is an error here because callers read only while
        // they still need bytes, and it also guarantees that a successful read makes progress in
        // their loops.
        if (received <= 0)
            return std::unexpected(McpHttpError::BadRequest);
        return static_cast<size_t>(received);
    }
}

std::expected<void, std::string> mcp_write_response(int socket, int status, std::string_view reason,
                                                    McpExtraHeader extra, std::string_view body) {
    std::string head = fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\nConnection: close\r\n"
                                   "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n",
                                   status, reason, body.size());
    // The extra header has to go in before the empty line that ends the head; after it, the text
    // would count as body.
    if (extra)
        head += fmt::format("{}: {}\r\n", extra->first, extra->second);
    head += "\r\n";
    // Head and body leave in one write: a second small write would wait for the peer's
    // acknowledgement of the first (Nagle), which costs a round of delayed ACK per reply.
    head += body;
    return write_all(socket, head);
}

void mcp_write_json_ok(int socket, nlohmann::json const& value) {
    std::string body;
    // dump throws when a string in the value is not valid UTF-8. The reply then becomes an empty
    // object, still with status 200, instead of an exception leaving the connection thread.
    try {
        body = value.dump();
    } catch (nlohmann::json::exception const&) {
        body = "{}";
    }
    (void)mcp_write_response(socket, 200, "OK", std::pair{std::string_view("Content-Type"), std::string_view("application/json")},
                             body);
}

void mcp_write_body_error(int socket, McpHttpError error) {
    switch (error) {
    case McpHttpError::BadRequest: return mcp_write_empty(socket, 400);
    case McpHttpError::PayloadTooLarge: return mcp_write_empty(socket, 413);
    case McpHttpError::LengthRequired: return mcp_write_empty(socket, 411);
    }
}

void mcp_write_empty(int socket, int status) {
    (void)mcp_write_response(socket, status, reason_of(status), extra_header_of(status), {});
}

} // namespace varelix
