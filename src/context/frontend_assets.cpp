// Look-up and decompression of the embedded front-end files.
#include "context/frontend_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace varelix {

// Finds embedded files by key and expands them on request. Both look-ups are binary searches that
// rely on tables sorted by key; lower_bound stops at the first key not below the one sought, so an
// equality test must follow. get passes the entry found to brotli_decompress and keeps no result,
// so each call decompresses again.
AssetEntry const* FrontendAssets::find(std::string_view key) const {
    auto it = std::lower_bound(asset_map.begin(), asset_map.end(), key,
                               [](AssetEntry const& entry, std::string_view k) { return entry.key < k; });
    if (it == asset_map.end() || it->key != key)
        return nullptr;
    return &*it;
}

std::optional<std::string> FrontendAssets::get(std::string_view key) const {
    auto const* entry = find(key);
    if (!entry)
        return std::nullopt;
    return brotli_decompress(entry->data, entry->size);
}

std::span<CspHash const> FrontendAssets::hashes_of_page(std::string_view key) const {
    auto it = std::lower_bound(page_hashes.begin(), page_hashes.end(), key,
                               [](PageHashes const& entry, std::string_view k) { return entry.key < k; });
    // An unknown page gives an empty span, which callers can loop over without a test.
    if (it == page_hashes.end() || it->key != key)
        return {};
    return it->hashes;
}

std::optional<std::string> brotli_decompress(unsigned char const* data, std::size_t size) {
    std::string out;
    // Zero bytes are not a valid Brotli stream, so an empty entry is answered here as an empty
    // string instead of as a failure.
    if (size == 0)
        return out;
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    size_t available_in = size;
    uint8_t const* next_in = data;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    uint8_t buffer[1 << 16];
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        size_t available_out = sizeof buffer;
        uint8_t* next_out = buffer;
        // The decoder advances next_in and lowers available_in itself; only the output buffer is
        // reset each round. If 1,000 bytes were written, available_out is 64,536 and exactly 1,000
        // are appended.
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
    }
    BrotliDecoderDestroyInstance(state);
    // The whole input was supplied at once, so a request for more means a truncated stream; the
    // partial output is dropped.
    if (result != BROTLI_DECODER_RESULT_SUCCESS)
        return std::nullopt;
    return out;
}

} // namespace varelix
