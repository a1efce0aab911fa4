// The help window's rules, free of any window: which page a request names, its title, the
// address it opens, and where the window may go. The help window only reads our own help
// pages; a secure outside link goes to the system browser, everything else stays out.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix {

inline constexpr std::string_view HELP_WINDOW_LABEL = "aide";
inline constexpr int HELP_WINDOW_WIDTH = 1100;
inline constexpr int HELP_WINDOW_HEIGHT = 780;
inline constexpr int HELP_WINDOW_MIN_WIDTH = 520;
inline constexpr int HELP_WINDOW_MIN_HEIGHT = 400;
inline constexpr std::string_view HELP_TITLE_ENGLISH = "VARELIX — Help";
inline constexpr std::string_view HELP_TITLE_FRENCH = "VARELIX — Aide";

// "aide/index.html", "aide/<p>/index.html" for a folder, "aide/<p>.html" for a page; the
// refusal "page d'aide refusée : <p>" for a page outside [a-z0-9/-] or holding "//".
[[nodiscard]] std::expected<std::string, std::string> help_page_path(std::optional<std::string> const& page);

// The anchor when present, non-empty and made of ASCII letters, digits, "_" and "-".
[[nodiscard]] std::optional<std::string> help_anchor(std::optional<std::string> const& anchor);

// English for pages under "aide/en/", French otherwise.
[[nodiscard]] std::string_view help_window_title(std::string_view page_path);

// The page's address among our own assets, with the anchor as fragment.
[[nodiscard]] std::string help_page_url(std::string_view page_path, std::optional<std::string> const& anchor);

// One of our own help pages: our exact origin and a path beginning with "/aide/".
[[nodiscard]] bool is_internal_help_url(std::string_view url);

enum class HelpNavigation { Allow, OpenInBrowser, Refuse };

// Help pages are followed; a secure outside link is refused in the window and handed to
// the browser; any other address (plain http, mailto:, file:, our other pages) is refused.
[[nodiscard]] HelpNavigation help_navigation(std::string_view url);

} // namespace varelix
