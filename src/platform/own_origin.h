// The one origin our own pages come from: the custom scheme with the host "localhost" and
// no port. Calls to commands and the windows' navigation are held to exactly this origin,
// so no other page (a local server on some port, a file, a web site) can reach them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varelix::platform {

inline constexpr std::string_view OWN_SCHEME = "varelix";
inline constexpr std::string_view OWN_HOST = "localhost";
inline constexpr std::string_view OWN_ORIGIN = "varelix://localhost";

struct ParsedUrl {
    std::string scheme; // lower case
    std::string host;   // as written; empty when absent
    int port = -1;      // -1 when absent
    bool has_userinfo = false;
    std::string path;   // percent-encoded, dot segments removed
    std::optional<std::string> fragment;
};

// Nothing when the text is not an absolute URL.
[[nodiscard]] std::optional<ParsedUrl> parse_url(std::string_view url);

// Scheme, host and port exactly ours (scheme and host compared without letter case, as URLs
// do), and no user information.
[[nodiscard]] bool is_own_origin(std::string_view url);

} // namespace varelix::platform
