// The front end embedded in the program: every built file as one Brotli stream, plus the
// content-security-policy hashes of the pages' inline scripts. The tables are generated at
// build time (cmake/tools/asset_packer.cpp); nothing is read from disk to show a page.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varelix {

enum class CspHashKind { Script, Style };

struct CspHash {
    CspHashKind kind;
    std::string_view text; // "'sha256-…'", a source expression of the policy
};

struct AssetEntry {
    std::string_view key; // "/index.html", "/assets/…"
    unsigned char const* data;
    std::size_t size;
};

struct PageHashes {
    std::string_view key;
    std::span<CspHash const> hashes;
};

struct FrontendAssets {
    std::span<AssetEntry const> asset_map; // sorted by key
    std::span<CspHash const> script_hashes;
    std::span<PageHashes const> page_hashes; // sorted by key

    // Exact match of the whole key.
    [[nodiscard]] AssetEntry const* find(std::string_view key) const;
    // The decompressed bytes of a key, or nothing when the key is unknown.
    [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
    [[nodiscard]] std::span<CspHash const> hashes_of_page(std::string_view key) const;
};

// Defined by the generated table.
FrontendAssets embedded_frontend_assets();

// Brotli-decodes one stream; nothing when the stream is corrupt.
std::optional<std::string> brotli_decompress(unsigned char const* data, std::size_t size);

} // namespace varelix
