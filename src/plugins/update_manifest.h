// The update feed's manifest and the version order it is judged by.
//
// Manifest (JSON): {"version": "1.0.3", "notes": "…", "pub_date": "…",
//                   "platforms": {"linux-x86_64": {"url": "…", "signature": "…"}}}
// or the same with "url" and "signature" at the top level. "signature" is the base64 text
// of the package's whole minisign signature file.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace varelix::plugins {

struct UpdateManifest {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;
    std::string signature;
};

// This build's platform key, "linux-x86_64" on the supported machine.
[[nodiscard]] std::string_view platform_key();

[[nodiscard]] std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view json_text);

// Semantic-version order ("v" prefix allowed, pre-releases before their release, build
// metadata ignored): negative, zero or positive as a is older, equal or newer than b.
[[nodiscard]] std::expected<int, std::string> compare_versions(std::string_view a, std::string_view b);

} // namespace varelix::plugins
