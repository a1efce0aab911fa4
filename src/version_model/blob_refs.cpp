// Blob reference walks. Both walks use an explicit stack instead of recursion, so a deeply
// nested content cannot exhaust the stack of a blocking-pool thread during the walk.
#include "version_model/blob_refs.h"

#include "core/ids.h"

#include <blake3.h>
#include <fmt/format.h>

#include <array>
#include <unordered_set>

namespace varelix {

namespace {

bool is_externalisable(std::string const& text) {
    return text.size() >= externalize_min_bytes && text.starts_with("data:");
}

// Calls visit(string&) for every string value, arrays in index order, objects in key order.
// visit answers false to stop the walk.
template <typename Visit>
bool for_each_string_value(nlohmann::json& root, Visit&& visit) {
    std::vector<nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        nlohmann::json* node = pending.back();
        pending.pop_back();
        if (node->is_string()) {
            if (!visit(node->get_ref<std::string&>()))
                return false;
        } else if (node->is_structured()) {
            // Pushed in reverse so they come off the stack in order.
            for (auto it = node->rbegin(); it != node->rend(); ++it)
                pending.push_back(&*it);
        }
    }
    return true;
}

} // namespace

std::string blake3_hex(std::string_view bytes) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, bytes.data(), bytes.size());
    std::array<uint8_t, BLAKE3_OUT_LEN> digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return to_hex(digest);
}

void externalize_data_urls(nlohmann::json& value, std::vector<BlobPair>& pairs) {
    std::unordered_set<std::string> known;
    for (auto const& pair : pairs)
        known.insert(pair.hash);
    for_each_string_value(value, [&](std::string& text) {
        if (!is_externalisable(text))
            return true;
        std::string hash = blake3_hex(text);
        std::string reference = std::string(blob_prefix) + hash;
        if (known.insert(hash).second)
            pairs.push_back({hash, std::move(text)});
        text = std::move(reference);
        return true;
    });
}

std::optional<std::string_view> blob_reference_hash(std::string_view text) {
    if (text.size() != blob_prefix.size() + blob_hash_hex_digits || !text.starts_with(blob_prefix))
        return std::nullopt;
    std::string_view hash = text.substr(blob_prefix.size());
    for (char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return hash;
}

std::expected<nlohmann::json, std::string> parse_json(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (nlohmann::json::parse_error const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

std::string write_compact(nlohmann::json const& value) {
    // Strings come from parsed JSON or from our own references, so they are valid UTF-8;
    // replace rather than throw should that ever not hold.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<std::string, CommandError> inline_blob_refs_with(std::string content, BlobLookup const& lookup) {
    if (content.find(blob_prefix) == std::string::npos)
        return content;
    auto parsed = parse_json(content);
    if (!parsed)
        return std::unexpected(CommandError::internal("version illisible : " + parsed.error()));
    std::optional<CommandError> failure;
    for_each_string_value(*parsed, [&](std::string& text) {
        auto hash = blob_reference_hash(text);
        if (!hash)
            return true;
        auto data = lookup(std::string(*hash));
        if (!data) {
            failure = data.error();
            return false;
        }
        if (!*data) {
            failure = CommandError::internal(fmt::format("contenu de version introuvable : {}", *hash));
            return false;
        }
        text = std::move(**data);
        return true;
    });
    if (failure)
        return std::unexpected(std::move(*failure));
    return write_compact(*parsed);
}

} // namespace varelix
