// Links the program opens outside itself: a new mail to the support address, or a page of
// the product's web site. Both are built here from checked parts, so a page can never make
// the desktop open an address of its choosing.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace varelix {

// Settings of the build.
inline constexpr std::string_view SUPPORT_ADDRESS = "support@varelix.app";
inline constexpr std::string_view SITE_BASE_URL = "https://varelix.app";

inline constexpr std::size_t MAIL_SUBJECT_BUDGET = 200;
inline constexpr std::size_t MAIL_LINK_BUDGET = 1800;
// "mailto:" + the address + "?subject=" + "&body=", as the budget counts it.
inline constexpr std::size_t MAIL_LINK_OVERHEAD = 39;

struct MailLink {
    std::string subject;
    std::string body;
};
struct SiteLink {
    std::string path;
};
using ExternalLink = std::variant<MailLink, SiteLink>;

// Percent-encodes every byte outside RFC 3986's unreserved set, one whole character at a
// time, and stops before the character that would pass `budget` bytes.
[[nodiscard]] std::string percent_encode_limited(std::string_view text, std::size_t budget);

// "mailto:<address>?subject=…&body=…", both parameters always present.
[[nodiscard]] std::string mail_link(MailLink const& mail);

// SITE_BASE_URL + path, or "chemin de site refusé : <path>" when the path is empty, does not
// begin with "/", begins with "//" or holds a character outside [A-Za-z0-9/-_.#].
[[nodiscard]] std::expected<std::string, std::string> site_link(SiteLink const& site);

[[nodiscard]] std::expected<std::string, std::string> external_link_url(ExternalLink const& link);

} // namespace varelix
