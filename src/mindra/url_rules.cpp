// Address rules of the assistant, on top of libcurl's URL API and inet_pton.
#include "mindra/url_rules.h"

#include "core/unicode_text.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace varelix::mindra {

namespace {

// Parses addresses with libcurl and decides which ones the assistant may contact.
// parse_checked_url does the shared work, splitting a text into lower-cased scheme and host, port
// and path, and the other rules judge those parts. validate_ollama_url limits the local runtime to
// loopback, private or link-local hosts, while is_https_or_loopback accepts any host over https.
// No name is ever looked up here: apart from "localhost", only literal IP addresses can count as
// local.
struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr)
        return std::nullopt;
    // libcurl allocates the string, so it is copied and then released with curl_free.
    std::string text(value);
    curl_free(value);
    return text;
}

std::string ascii_lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Control characters, DEL and backslash are refused before parsing. Some URL readers take a
// backslash for a slash, which could make them see a different host from the one checked.
bool has_forbidden_character(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; });
}

bool is_private_ipv4(std::array<uint8_t, 4> const& a) {
    // The mask keeps the top four bits, so 172.16 to 172.31 match (31 & 0xf0 is 16) and 172.32
    // does not. The 169.254 range is link-local.
    return a[0] == 10 || a[0] == 127 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
           (a[0] == 169 && a[1] == 254);
}

// libcurl returns an IPv6 host inside brackets, which inet_pton does not accept.
std::string_view without_brackets(std::string_view host) {
    while (!host.empty() && host.front() == '[')
        host.remove_prefix(1);
    while (!host.empty() && host.back() == ']')
        host.remove_suffix(1);
    return host;
}

constexpr std::string_view OLLAMA_HOST_REFUSED =
    "Hôte Ollama refusé : « {} ». Le niveau N1 (local) n'autorise qu'un serveur local ou sur votre réseau "
    "privé — vos données ne partent jamais sur Internet.";

} // namespace

// User info, query and fragment are not stored as text, so they cannot appear in the result.
std::string CheckedUrl::rebuilt() const {
    return scheme + "://" + host + (port ? ":" + *port : std::string()) + path;
}

std::string CheckedUrl::origin() const {
    // A default port is dropped so that both spellings of a server give the same origin. Port 443
    // is dropped for https but kept for http.
    bool default_port = !port || (scheme == "http" && *port == "80") || (scheme == "https" && *port == "443");
    return scheme + "://" + host + (default_port ? std::string() : ":" + *port);
}

std::optional<CheckedUrl> parse_checked_url(std::string_view text) {
    if (has_forbidden_character(text))
        return std::nullopt;
    UrlHandle url(curl_url());
    if (!url)
        return std::nullopt;
    std::string owned(text);
    // With no flags, libcurl does not guess a scheme, so a bare "localhost:11434" is refused.
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    CheckedUrl checked;
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    checked.scheme = ascii_lower(*scheme);
    if (checked.scheme != "http" && checked.scheme != "https")
        return std::nullopt;
    checked.host = ascii_lower(*host);
    // Without the default-port flag, this is set only when the text names a port.
    checked.port = url_part(url.get(), CURLUPART_PORT);
    checked.path = url_part(url.get(), CURLUPART_PATH).value_or("");
    // A lone "/" becomes empty and "/v1/" becomes "/v1", so a caller can append "/api/tags"
    // without doubling the slash.
    while (!checked.path.empty() && checked.path.back() == '/')
        checked.path.pop_back();
    checked.has_user_info = url_part(url.get(), CURLUPART_USER).has_value() ||
                            url_part(url.get(), CURLUPART_PASSWORD).has_value();
    // The original text is searched, so even a bare "?" with nothing after it counts.
    checked.has_query_or_fragment = text.find_first_of("?#") != std::string_view::npos;
    return checked;
}

bool is_local_or_private_host(std::string_view raw) {
    auto trimmed = trim_white_space(raw);
    std::string host(without_brackets(trimmed));
    if (ascii_lower(host) == "localhost")
        return true;
    std::array<uint8_t, 4> v4{};
    // Only the full dotted form with four numbers parses here. Other host names fail both
    // inet_pton calls and count as not local.
    if (inet_pton(AF_INET, host.c_str(), v4.data()) == 1)
        return is_private_ipv4(v4);
    std::array<uint8_t, 16> v6{};
    if (inet_pton(AF_INET6, host.c_str(), v6.data()) != 1)
        return false;
    constexpr std::array<uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (v6 == loopback)
        return true;
    // The first test covers fc00::/7, the unique local range, since both 0xfc and 0xfd give 0xfc
    // under the mask. The second covers link-local fe80::/10, from fe80 to febf.
    if ((v6[0] & 0xfe) == 0xfc || (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80))
        return true;
    bool mapped = std::all_of(v6.begin(), v6.begin() + 10, [](uint8_t b) { return b == 0; }) && v6[10] == 0xff &&
                  v6[11] == 0xff;
    return mapped && is_private_ipv4({v6[12], v6[13], v6[14], v6[15]});
}

bool is_https_or_loopback(std::string_view url) {
    auto checked = parse_checked_url(url);
    if (!checked)
        return false;
    if (checked->scheme == "https")
        return true;
    std::string host(without_brackets(checked->host));
    if (host == "localhost" || host == "::1")
        return true;
    std::array<uint8_t, 4> v4{};
    return inet_pton(AF_INET, host.c_str(), v4.data()) == 1 && v4[0] == 127;
}

// An empty result means that the address did not parse; callers must not take it for an origin.
std::string url_origin(std::string_view url) {
    auto checked = parse_checked_url(url);
    return checked ? checked->origin() : std::string();
}

std::string trimmed_base(std::string_view text) {
    auto base = trim_white_space(text);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::expected<std::string, std::string> validate_ollama_url(std::string_view text) {
    auto base = trimmed_base(text);
    if (base.empty())
        return std::unexpected("URL Ollama vide");
    if (!base.starts_with("http://") && !base.starts_with("https://"))
        return std::unexpected("URL Ollama invalide (attendu http(s)://…)");
    auto after_scheme = std::string_view(base).substr(base.find("://") + 3);
    // This is tested on the raw text because libcurl can tolerate an extra slash and take the next
    // part as the host.
    if (after_scheme.empty() || after_scheme.front() == '/')
        return std::unexpected("URL Ollama sans hôte");
    auto checked = parse_checked_url(base);
    if (!checked || checked->has_user_info || checked->has_query_or_fragment)
        return std::unexpected("URL Ollama invalide");
    if (!is_local_or_private_host(checked->host))
        return std::unexpected(fmt::format(fmt::runtime(OLLAMA_HOST_REFUSED), checked->host));
    // Callers get the address rebuilt from the parts that were checked, not the text they passed
    // in, so requests go to the host that was judged.
    return checked->rebuilt();
}

} // namespace varelix::mindra
