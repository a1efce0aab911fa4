// A small HTTP/1 head parser for the local server: LF or CR LF line ends, token method and
// header names, a UTF-8 target without spaces, 48 headers at most.
#include "mcp/mcp_http_request.h"

#include "core/unicode_text.h"

#include <charconv>
#include <vector>

namespace varelix {

namespace {

// Parses a request head from a growing buffer without keeping state between calls. The caller
// passes all bytes received so far, and mcp_parse_head starts again from the first byte until it
// finds the empty line that ends the head. It splits off lines, checks the request line and each
// header's syntax, and only then lets apply_headers interpret the few headers that matter. Lines
// and headers are views into the caller's buffer, so they must not outlive it; what ends up in
// McpRequest is copied into strings.
bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9')
        return true;
    // Setting bit 0x20 folds upper case onto lower case: 'A' (0x41) becomes 'a' (0x61). Neighbours
    // stay out, as '@' becomes 0x60, just below 'a', and '[' becomes 0x7B, just above 'z'.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (!is_token_char(c))
            return false;
    return true;
}

// Bytes from 0x80 up pass here; request_line then checks that together they form valid UTF-8.
bool is_target_char(unsigned char c) { return c > 0x20 && c != 0x7F; }

// Tab is the one control character allowed. A carriage return in the middle of a line is refused,
// since line_at strips only the one before the line feed.
bool is_value_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

std::string_view trimmed(std::string_view text) {
    auto const space = std::string_view(" \t\r\n\f\v");
    auto const first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool same_name(std::string_view name, std::string_view expected) {
    if (name.size() != expected.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(name[i]) != lower(expected[i]))
            return false;
    }
    return true;
}

// One leading plus is dropped because from_chars does not take it, so "+42" gives 42. "-1", "12a",
// "++4", an empty value and a number beyond 64 bits all give nothing.
std::optional<uint64_t> content_length_of(std::string_view value) {
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    if (value.empty())
        return std::nullopt;
    uint64_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return number;
}

struct Line {
    std::string_view text;
    size_t next = 0; // offset just past the line end
};

// The line starting at `from`, without its LF or CR LF; nothing when no line end follows.
std::optional<Line> line_at(std::string_view buffer, size_t from) {
    // For "ab\r\ncd" read from 0, the line feed is at 3, so the text is "ab" and the next line
    // starts at 4.
    auto const end = buffer.find('\n', from);
    if (end == std::string_view::npos)
        return std::nullopt;
    auto text = buffer.substr(from, end - from);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    return Line{text, end + 1};
}

struct Header {
    std::string_view name;
    std::string_view value;
};

std::optional<McpRequest> request_line(std::string_view line) {
    auto const first_space = line.find(' ');
    if (first_space == std::string_view::npos)
        return std::nullopt;
    // The version is all that follows the second space, so a further space in the line makes it
    // match neither version and the request is refused.
    auto const second_space = line.find(' ', first_space + 1);
    if (second_space == std::string_view::npos)
        return std::nullopt;
    auto const method = line.substr(0, first_space);
    auto const target = line.substr(first_space + 1, second_space - first_space - 1);
    auto const version = line.substr(second_space + 1);
    if (!is_token(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return std::nullopt;
    for (unsigned char c : target)
        if (!is_target_char(c))
            return std::nullopt;
    if (!is_valid_utf8(target))
        return std::nullopt;
    McpRequest request;
    request.method = std::string(method);
    // The target is kept whole, query included, so "/mcp?x=1" is a different path from "/mcp".
    request.path = std::string(target);
    return request;
}

std::optional<Header> header_line(std::string_view line) {
    auto const colon = line.find(':');
    // The name must be a token right up to the colon, so "Host : x" is refused, and so is a folded
    // line that begins with a space.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
        return std::nullopt;
    auto const value = line.substr(colon + 1);
    for (unsigned char c : value)
        if (!is_value_char(c))
            return std::nullopt;
    return Header{line.substr(0, colon), value};
}

// The header rules once the head parsed; the request, or a refusal.
std::variant<McpHeadIncomplete, McpParsedHead, McpHttpError> apply_headers(McpRequest request,
                                                                             std::vector<Header> const& headers,
                                                                             size_t head_length) {
    std::optional<uint64_t> content_length;
    bool has_transfer_encoding = false;
    for (auto const& header : headers) {
        // A value that is not valid UTF-8 becomes empty rather than disappearing, so its header
        // still counts as present: such a Host then matches no allowed name, and such a
        // Content-Length is a bad request.
        auto const value = std::string(is_valid_utf8(header.value) ? trimmed(header.value) : std::string_view());
        if (same_name(header.name, "host")) {
            // Two Host fields name two sites; which one a check reads is a guess.
            if (request.host)
                return McpHttpError::BadRequest;
            request.host = value;
        } else if (same_name(header.name, "origin")) {
            request.has_origin = true;
        } else if (same_name(header.name, "authorization")) {
            // Two credentials: whichever one were read, the other was sent for a reason.
            if (request.authorization)
                return McpHttpError::BadRequest;
            request.authorization = value;
        } else if (same_name(header.name, "content-length")) {
            auto const number = content_length_of(value);
            // Repeated lengths are accepted only when they agree: 5 and 5 pass, 5 and 6 do not.
            if (!number || (content_length && *content_length != *number))
                return McpHttpError::BadRequest;
            content_length = number;
        } else if (same_name(header.name, "transfer-encoding")) {
            has_transfer_encoding = true;
        }
    }
    // Only bodies of a declared length are read, so any transfer coding is refused, even when a
    // Content-Length comes with it.
    if (has_transfer_encoding)
        return McpHttpError::LengthRequired;
    if (content_length && *content_length > MCP_BODY_LIMIT)
        return McpHttpError::PayloadTooLarge;
    // Other methods may omit the length and count as having no body, which lets a GET reach the
    // later checks and get their status.
    if (!content_length && request.method == "POST")
        return McpHttpError::LengthRequired;
    request.content_length = content_length.value_or(0);
    return McpParsedHead{std::move(request), head_length};
}

} // namespace

std::variant<McpHeadIncomplete, McpParsedHead, McpHttpError> mcp_parse_head(std::string_view buffer) {
    size_t offset = 0;
    std::optional<Line> line;
    // Empty lines before the request line are tolerated.
    while ((line = line_at(buffer, offset)) && line->text.empty())
        offset = line->next;
    if (!line)
        return McpHeadIncomplete{};
    auto request = request_line(line->text);
    if (!request)
        return McpHttpError::BadRequest;
    offset = line->next;
    std::vector<Header> headers;
    while (true) {
        line = line_at(buffer, offset);
        if (!line)
            return McpHeadIncomplete{};
        offset = line->next;
        if (line->text.empty())
            break;
        auto header = header_line(line->text);
        // The count is tested before the push, so the 48th header is stored and the 49th refuses
        // the request.
        if (!header || headers.size() == MCP_HEADER_SLOTS)
            return McpHttpError::BadRequest;
        headers.push_back(*header);
    }
    // offset now stands just past the empty line and includes any blank lines skipped at the
    // start, so it is the index in the buffer where the body begins.
    return apply_headers(std::move(*request), headers, offset);
}

} // namespace varelix
