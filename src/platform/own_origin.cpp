// URL parsing through GLib's RFC 3986 parser, and the own-origin test.
#include "platform/own_origin.h"

#include <glib.h>

#include <memory>

namespace varelix::platform {

// Splits a URL into owned strings and compares the parts with the program's origin. Text that GLib
// cannot parse as an absolute URI yields nullopt, which is_own_origin() turns into false. Percent
// escapes stay encoded.
std::optional<ParsedUrl> parse_url(std::string_view url) {
    std::string text(url);
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr),
                                                      g_uri_unref);
    if (!uri)
        return std::nullopt;
    ParsedUrl parsed;
    char* scheme = g_ascii_strdown(g_uri_get_scheme(uri.get()), -1);
    parsed.scheme = scheme;
    g_free(scheme);
    if (char const* host = g_uri_get_host(uri.get()))
        parsed.host = host;
    parsed.port = g_uri_get_port(uri.get());
    parsed.has_userinfo = g_uri_get_userinfo(uri.get()) != nullptr;
    parsed.path = g_uri_get_path(uri.get());
    if (char const* fragment = g_uri_get_fragment(uri.get()))
        parsed.fragment = fragment;
    return parsed;
}

bool is_own_origin(std::string_view url) {
    auto parsed = parse_url(url);
    return parsed && parsed->scheme == OWN_SCHEME && g_ascii_strcasecmp(parsed->host.c_str(), OWN_HOST.data()) == 0 &&
           parsed->port == -1 && !parsed->has_userinfo;
}

} // namespace varelix::platform
