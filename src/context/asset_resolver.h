// How a request of the custom scheme maps to an embedded file: the URL's path is the key,
// with the single-page fallbacks (key.html, key/index.html, then the entry page), a MIME
// type from the extension, and for HTML the security policy with the pages' script hashes.
#pragma once

#include "context/app_context.h"

#include <optional>
#include <string>
#include <string_view>

namespace varelix {

struct ResolvedAsset {
    std::string key;
    std::string body;
    std::string mime_type;
    std::optional<std::string> content_security_policy; // HTML only
};

// `path` is the URL's path without query or fragment; nothing when even the entry page is absent.
[[nodiscard]] std::optional<ResolvedAsset> resolve_asset(AppContext const& context, std::string_view path);

[[nodiscard]] std::string mime_type_for(std::string_view key);

} // namespace varelix
