// The rules and the read-modify-write of the saved signature list. Each change reads and
// writes inside one immediate transaction, so two changes arriving together never lose
// one another.
#include "foldane/saved_signatures.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "foldane/settings_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace varelix::foldane {

namespace {

// The comparison with these prefixes is exact, letter case included, and any other media type is
// refused.
constexpr std::string_view PNG_PREFIX = "data:image/png;base64,";
constexpr std::string_view JPEG_PREFIX = "data:image/jpeg;base64,";

// U+0000–U+001F, U+007F and, as UTF-8 C2 80–C2 9F, U+0080–U+009F.
bool has_control_character(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // char may be signed; without the cast every byte of an accented letter would be negative
        // and count as below 0x20.
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        // C2 also leads ordinary characters, so the next byte decides: C2 85 is a control
        // character, C2 A0 (no-break space) is not.
        if (byte == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return true;
        }
    }
    return false;
}

// Judges one character by itself. The place of "=" and the length of the text play no part, as
// nothing here decodes the image.
bool is_base64_alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// The trimmed name, or the first refusal.
std::expected<std::string, FoldaneError> check_signature_input(SignatureInput const& input) {
    // Trimmed before it is measured, so surrounding spaces do not count towards the 60 characters,
    // and a name made of white space is refused as empty.
    auto name = trim_white_space(input.name);
    if (name.empty() || count_characters(name) > MAX_SIGNATURE_NAME_CHARACTERS || has_control_character(name))
        return std::unexpected(FoldaneError::invalid_input("nom de signature invalide"));
    std::string_view data_url = input.data_url;
    // Comes before the scan of the payload, which bounds that scan. The limit covers the prefix
    // too: with the 22 bytes of the PNG one, 2,097,130 are left for the payload.
    if (data_url.size() > MAX_SIGNATURE_DATA_URL_BYTES)
        return std::unexpected(FoldaneError::invalid_input("image de signature trop lourde"));
    std::string_view payload;
    if (data_url.starts_with(PNG_PREFIX))
        payload = data_url.substr(PNG_PREFIX.size());
    else if (data_url.starts_with(JPEG_PREFIX))
        payload = data_url.substr(JPEG_PREFIX.size());
    else
        return std::unexpected(FoldaneError::invalid_input("image de signature : PNG ou JPEG attendu"));
    if (payload.empty() || !std::ranges::all_of(payload, is_base64_alphabet))
        return std::unexpected(FoldaneError::invalid_input("image de signature illisible"));
    // NaN compares false with both bounds and would pass them, hence the isfinite test. A ratio of
    // 0.01 is refused and 100 accepted.
    if (!std::isfinite(input.ratio) || input.ratio <= MIN_SIGNATURE_RATIO || input.ratio > MAX_SIGNATURE_RATIO)
        return std::unexpected(FoldaneError::invalid_input("proportions de signature invalides"));
    return name;
}

// Every key is checked for presence and type before it is read, because a const json must not be
// indexed by a missing key and a conversion from the wrong type throws. The ratio may be stored as
// 1 or 1.0, but createdAt must be an integer.
std::optional<SavedSignature> signature_of(nlohmann::json const& value) {
    if (!value.is_object())
        return std::nullopt;
    auto text = [&](char const* key) { return value.contains(key) && value[key].is_string(); };
    if (!text("id") || !text("name") || !text("dataUrl") || !value.contains("ratio") || !value["ratio"].is_number() ||
        !value.contains("createdAt") || !value["createdAt"].is_number_integer())
        return std::nullopt;
    return SavedSignature{value["id"], value["name"], value["dataUrl"], value["ratio"].get<double>(),
                          value["createdAt"].get<int64_t>()};
}

std::string list_json(std::vector<SavedSignature> const& list) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& signature : list)
        out.push_back(signature_record_json(signature));
    return out.dump();
}

} // namespace

// The keys must stay those that signature_of looks for: with one renamed, lists already stored
// would no longer be readable. ordered_json keeps them in the order written here.
nlohmann::ordered_json signature_record_json(SavedSignature const& signature) {
    return {{"id", signature.id},
            {"name", signature.name},
            {"dataUrl", signature.data_url},
            {"ratio", signature.ratio},
            {"createdAt", signature.created_at}};
}

std::expected<std::vector<SavedSignature>, FoldaneError> list_saved_signatures(db::TenantScopedConn& conn) {
    auto text = read_foldane_setting(conn, SAVED_SIGNATURES_KEY);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::vector<SavedSignature>{};
    // The last argument turns exceptions off, so bad text gives a discarded value to test instead
    // of a throw.
    auto value = nlohmann::json::parse(**text, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(FoldaneError::settings_json("invalid JSON"));
    if (!value.is_array())
        return std::unexpected(FoldaneError::settings_json("invalid type, expected a sequence"));
    std::vector<SavedSignature> list;
    for (auto const& item : value) {
        auto signature = signature_of(item);
        // One bad entry fails the whole list. If it were skipped, the next save or delete would
        // write the shortened list back and lose it for good.
        if (!signature)
            return std::unexpected(FoldaneError::settings_json("invalid signature entry"));
        list.push_back(std::move(*signature));
    }
    return list;
}

std::expected<SavedSignature, FoldaneError> save_signature(db::TenantScopedConn& conn, SignatureInput const& input) {
    auto name = check_signature_input(input);
    if (!name)
        return std::unexpected(name.error());
    // Opened before the list is read: the write lock is then held from the read to the commit, and
    // no other change can slip in between and be overwritten.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    auto list = list_saved_signatures(conn);
    if (!list)
        return std::unexpected(list.error());
    SavedSignature kept;
    // Two images are the same when their data URLs are equal as text.
    auto same_image = std::ranges::find(*list, input.data_url, &SavedSignature::data_url);
    if (same_image != list->end()) {
        // Moved out before the erase, which invalidates the iterator. The limit needs no test on
        // this branch, since a full list goes from 10 to 9 and back to 10.
        kept = std::move(*same_image);
        kept.name = std::move(*name);
        list->erase(same_image);
    } else {
        // Nine kept entries leave room for a tenth; at ten the new image is refused and nothing is
        // written.
        if (list->size() >= MAX_SAVED_SIGNATURES)
            return std::unexpected(FoldaneError::invalid_input(std::to_string(MAX_SAVED_SIGNATURES) +
                                                               " signatures au plus : supprimez-en une"));
        kept = SavedSignature{new_id(), std::move(*name), input.data_url, input.ratio, now_ms()};
    }
    // Copied, not moved, because the same entry is the answer after the commit.
    list->push_back(kept);
    if (auto written = write_foldane_setting(conn, SAVED_SIGNATURES_KEY, list_json(*list)); !written)
        return std::unexpected(written.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return kept;
}

std::expected<void, FoldaneError> delete_signature(db::TenantScopedConn& conn, std::string_view id) {
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    auto list = list_saved_signatures(conn);
    if (!list)
        return std::unexpected(list.error());
    auto removed = std::erase_if(*list, [&](SavedSignature const& signature) { return signature.id == id; });
    // Nothing matched, so the transaction is left without a write or a commit, and an unknown id
    // still counts as success.
    if (removed == 0)
        return {};
    if (auto written = write_foldane_setting(conn, SAVED_SIGNATURES_KEY, list_json(*list)); !written)
        return written;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return {};
}

} // namespace varelix::foldane
