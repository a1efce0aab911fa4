// The address rules of the assistant: which hosts count as local or private, how a base
// URL is checked, and the one parse whose parts are both checked and used. A request goes
// to the address rebuilt from the parsed scheme, host, port and path, so what was checked
// is what is reached.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::mindra {

// An http or https URL as libcurl's URL API reads it. The host is lower-cased (an IPv6
// address keeps its brackets); `port` only when written out.
struct CheckedUrl {
    std::string scheme;
    std::string host;
    std::optional<std::string> port;
    std::string path; // without trailing slashes; empty for the root
    bool has_user_info = false;
    bool has_query_or_fragment = false;

    // scheme://host[:port]path: the address every request is formed from.
    [[nodiscard]] std::string rebuilt() const;
    // scheme://host[:port], the port left out when it is the scheme's default.
    [[nodiscard]] std::string origin() const;
};

// Fails (nothing) for text that libcurl cannot read as an absolute URL, a scheme other than
// http and https, no host, or text holding a backslash or a control character.
[[nodiscard]] std::optional<CheckedUrl> parse_checked_url(std::string_view text);

// localhost in any letter case, loopback, private and link-local addresses and their
// IPv4-mapped forms; names other than localhost are never looked up and count as public.
[[nodiscard]] bool is_local_or_private_host(std::string_view host);

// https, or a loopback host; false for text that does not parse.
[[nodiscard]] bool is_https_or_loopback(std::string_view url);

// The origin of a URL (scheme://host[:port]); empty when it does not parse.
[[nodiscard]] std::string url_origin(std::string_view url);

// The local runtime's base URL, checked (local or private host only) and rebuilt; the
// error is the InvalidInput text.
[[nodiscard]] std::expected<std::string, std::string> validate_ollama_url(std::string_view text);

// Trimmed of white space and of every trailing "/".
[[nodiscard]] std::string trimmed_base(std::string_view text);

} // namespace varelix::mindra
