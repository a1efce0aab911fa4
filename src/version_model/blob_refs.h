// Content-addressed references for large inline data (images as data URLs) inside stored
// versions: the walk that swaps each large "data:" string for "varelix-blob:<BLAKE3 hex>"
// and the walk that puts the data back. Pure JSON work, shared by document and deck
// versions; each caller keeps the pairs in its own table.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

inline constexpr std::string_view blob_prefix = "varelix-blob:";
inline constexpr size_t blob_hash_hex_digits = 64;
// A "data:" string of at least this many bytes is stored apart; 4,095 bytes stay inline.
inline constexpr size_t externalize_min_bytes = 4096;

struct BlobPair {
    std::string hash; // 64 lower-case hex digits, without the prefix
    std::string data; // the whole data string, "data:" included
    bool operator==(BlobPair const&) const = default;
};

// BLAKE3 (unkeyed, 32 bytes) of every byte, as 64 lower-case hex digits.
[[nodiscard]] std::string blake3_hex(std::string_view bytes);

// Replaces, in place, every string value (never a key) of at least 4096 bytes that begins
// with "data:" by its reference, and appends one pair per digest not yet in `pairs`, in
// the order each digest is first met. Objects are walked in key order. Cannot fail.
void externalize_data_urls(nlohmann::json& value, std::vector<BlobPair>& pairs);

// The hash of an exact reference: the prefix followed by exactly 64 lower-case hex
// digits. Anything else, e.g. text a user typed that merely starts with the prefix, is
// not a reference and stays as it is.
[[nodiscard]] std::optional<std::string_view> blob_reference_hash(std::string_view text);

// Answers the data stored for a hash, nothing when none is stored, or an error.
using BlobLookup = std::function<std::expected<std::optional<std::string>, CommandError>(std::string const& hash)>;

// Puts the data back for every exact reference of a stored version's content. A content
// without the prefix anywhere comes back byte for byte without being parsed; otherwise the
// rewritten value comes back in compact form. Fails with Internal "version illisible : …"
// when the content is not JSON, Internal "contenu de version introuvable : <hash>" when a
// reference has no data, or the lookup's own error.
[[nodiscard]] std::expected<std::string, CommandError> inline_blob_refs_with(std::string content,
                                                                             BlobLookup const& lookup);

// No white space, object members in ascending byte order of their keys (nlohmann::json
// keeps objects sorted; a key met twice keeps its last value), UTF-8 written as is.
[[nodiscard]] std::string write_compact(nlohmann::json const& value);

// nothing when the text is not one JSON document; the parser's description otherwise.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_json(std::string_view text);

} // namespace varelix
