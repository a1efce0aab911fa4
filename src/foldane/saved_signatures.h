// Handwritten signatures kept for the PDF tools: up to ten images per tenant, as one JSON
// list in the settings store. The image is checked as text (form and size), never decoded.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

struct SavedSignature {
    std::string id;
    std::string name;
    std::string data_url;
    double ratio = 1;
    int64_t created_at = 0;
};

struct SignatureInput {
    std::string name;
    std::string data_url;
    double ratio = 1;
};

inline constexpr size_t MAX_SIGNATURE_NAME_CHARACTERS = 60;
inline constexpr size_t MAX_SIGNATURE_DATA_URL_BYTES = 2'097'152;
inline constexpr size_t MAX_SAVED_SIGNATURES = 10;
inline constexpr double MIN_SIGNATURE_RATIO = 0.01; // excluded
inline constexpr double MAX_SIGNATURE_RATIO = 100;  // included

// The stored form of one entry, which is also its reply: id, name, dataUrl, ratio, createdAt.
[[nodiscard]] nlohmann::ordered_json signature_record_json(SavedSignature const& signature);

// The kept list in its order; no row is the empty list. A stored text that is not a list of
// complete signatures: DatabaseError "settings json: …" (nothing repairs it).
[[nodiscard]] std::expected<std::vector<SavedSignature>, FoldaneError> list_saved_signatures(
    db::TenantScopedConn& conn);

// Checks the input (InvalidInput with its French text, nothing read before), then in one
// transaction: an image already kept is renamed and moved last (its id, ratio and creation
// time kept); a new one is appended unless ten are kept. Answers the kept entry.
[[nodiscard]] std::expected<SavedSignature, FoldaneError> save_signature(db::TenantScopedConn& conn,
                                                                         SignatureInput const& input);

// Removes every entry with this id, in one transaction; an unknown id writes nothing.
[[nodiscard]] std::expected<void, FoldaneError> delete_signature(db::TenantScopedConn& conn, std::string_view id);

} // namespace varelix::foldane
