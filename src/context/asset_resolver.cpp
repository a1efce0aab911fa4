// Serving rules of the embedded front end.
#include "context/asset_resolver.h"

#include <array>
#include <utility>

namespace varelix {

// Turns a request path into a body, a MIME type and, for HTML, a security policy. resolve_asset
// tries its candidates in order, and the first that can be loaded decides all of these, with
// mime_type_for looking at the candidate's key and not at the requested path. Extensions are
// compared case-sensitively, and an unlisted one becomes application/octet-stream.
std::string mime_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
        {".html", "text/html"},          {".js", "text/javascript"},  {".mjs", "text/javascript"},
        {".css", "text/css"},            {".json", "application/json"}, {".map", "application/json"},
        {".wasm", "application/wasm"},   {".svg", "image/svg+xml"},   {".png", "image/png"},
        {".jpg", "image/jpeg"},          {".jpeg", "image/jpeg"},     {".gif", "image/gif"},
        {".ico", "image/x-icon"},        {".woff2", "font/woff2"},    {".woff", "font/woff"},
        {".ttf", "font/ttf"},            {".txt", "text/plain"},      {".zip", "application/zip"},
        {".aff", "text/plain"},          {".dic", "text/plain"},
    }};
    for (auto const& [extension, type] : types)
        if (key.ends_with(extension))
            return std::string(type);
    return "application/octet-stream";
}

std::optional<ResolvedAsset> resolve_asset(AppContext const& context, std::string_view path) {
    std::string key = path.empty() || path == "/" ? "/index.html" : std::string(path);
    // Embedded keys start with a slash, so "assets/a.js" is looked up as "/assets/a.js".
    if (key.front() != '/')
        key.insert(key.begin(), '/');
    // For "/mail" the order is "/mail", "/mail.html", "/mail/index.html", "/index.html". A missing
    // image therefore also ends in the entry page, served as text/html.
    std::string candidates[] = {key, key + ".html", key + "/index.html", "/index.html"};
    for (auto const& candidate : candidates) {
        auto body = context.assets.get(candidate);
        // get also returns nothing for a file that fails to decompress, so such a file is passed
        // over like an absent one.
        if (!body)
            continue;
        ResolvedAsset asset{candidate, std::move(*body), mime_type_for(candidate), std::nullopt};
        if (candidate.ends_with(".html")) {
            // The hashes go into a copy, so they do not pile up in the shared context from one
            // request to the next.
            std::string policy = context.content_security_policy;
            auto append = [&](CspHash const& hash) {
                if (hash.text.empty())
                    return;
                // Hashes belong to script-src; the policy's first directive list is extended there.
                auto at = policy.find("script-src");
                // The end is searched anew for each hash because the policy has grown. "script-src
                // 'self';" becomes "script-src 'self' 'sha256-…';", the leading space separating
                // the sources.
                auto end = policy.find(';', at);
                policy.insert(end == std::string::npos ? policy.size() : end, " " + std::string(hash.text));
            };
            for (auto const& hash : context.assets.script_hashes)
                append(hash);
            for (auto const& hash : context.assets.hashes_of_page(candidate))
                append(hash);
            asset.content_security_policy = std::move(policy);
        }
        return asset;
    }
    return std::nullopt;
}

} // namespace varelix
