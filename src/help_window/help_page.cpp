// Page mapping, titles and navigation rules of the help window.
#include "help_window/help_page.h"

#include "core/unicode_text.h"
#include "platform/own_origin.h"

namespace varelix {

namespace {

// Maps a requested page to a file under "aide/", and decides where the window may navigate.
// help_page_path refuses a bad page with a message, whereas help_anchor silently drops a bad
// anchor, so the page still opens. Their results are what help_page_url joins into an address.
bool allowed_page_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
}

bool allowed_anchor_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::expected<std::string, std::string> help_page_path(std::optional<std::string> const& page) {
    std::string w = trim_white_space(page.value_or(""));
    auto first_kept = w.find_first_not_of('/');
    w.erase(0, first_kept == std::string::npos ? w.size() : first_kept);
    // Has to be decided before the trailing slashes are cut. " /guide/ " gives
    // aide/guide/index.html, while "guide" gives aide/guide.html. "en" counts as a folder without
    // its slash, which also puts it under the "aide/en/" prefix that help_window_title looks for.
    bool names_folder = w.empty() || w.back() == '/' || w == "en";
    std::string p = w;
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    for (char c : p)
        if (!allowed_page_character(c))
            return std::unexpected("page d'aide refusée : " + p);
    // Only inner doubles are left by now: "a//b" is refused, but "a//" has become "a".
    if (p.find("//") != std::string::npos)
        return std::unexpected("page d'aide refusée : " + p);
    // Reached for an absent page, blanks or slashes alone.
    if (p.empty())
        return std::string("aide/index.html");
    if (names_folder)
        return "aide/" + p + "/index.html";
    return "aide/" + p + ".html";
}

std::optional<std::string> help_anchor(std::optional<std::string> const& anchor) {
    if (!anchor || anchor->empty())
        return std::nullopt;
    for (char c : *anchor)
        if (!allowed_anchor_character(c))
            return std::nullopt;
    return anchor;
}

std::string_view help_window_title(std::string_view page_path) {
    return page_path.starts_with("aide/en/") ? HELP_TITLE_ENGLISH : HELP_TITLE_FRENCH;
}

std::string help_page_url(std::string_view page_path, std::optional<std::string> const& anchor) {
    // page_path carries no leading slash, so one is added here.
    std::string url = std::string(platform::OWN_ORIGIN) + "/" + std::string(page_path);
    if (anchor)
        url += "#" + *anchor;
    return url;
}

bool is_internal_help_url(std::string_view url) {
    if (!platform::is_own_origin(url))
        return false;
    auto parsed = platform::parse_url(url);
    return parsed && parsed->path.size() >= 6 && parsed->path.starts_with("/aide/");
}

HelpNavigation help_navigation(std::string_view url) {
    if (is_internal_help_url(url))
        return HelpNavigation::Allow;
    auto parsed = platform::parse_url(url);
    // The comparison is case-sensitive, and an address that does not parse is refused whatever its
    // prefix.
    if (parsed && url.starts_with("https:"))
        return HelpNavigation::OpenInBrowser;
    return HelpNavigation::Refuse;
}

} // namespace varelix
