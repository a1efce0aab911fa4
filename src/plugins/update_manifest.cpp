// Manifest reading and version comparison.
#include "plugins/update_manifest.h"

#include "core/json_depth.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace varelix::plugins {

namespace {

// Reads an update feed's JSON manifest and orders version strings, keeping no state between calls.
// A version text becomes three core numbers and a list of pre-release parts; a comparison walks
// the core first, then the parts. The manifest reader puts its version through the same parser,
// then picks the package for this build's platform. The parts are views into the parsed text,
// which must outlive them.
struct Version {
    std::uint64_t core[3] = {0, 0, 0};
    std::vector<std::string_view> pre_release;
};

bool is_number(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Accepts 0 but not 01, and yields nothing when the digits exceed 64 bits instead of wrapping
// round.
std::optional<std::uint64_t> number(std::string_view text) {
    if (!is_number(text) || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept so that callers can reject them: "1..2" gives "1", "" and "2", and an empty
// text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// "v1.2.0-rc.1+5" loses its "v" and "+5", then gives core 1, 2, 0 and parts "rc" and "1". A core
// of two or four numbers is refused, and so is a trailing dash, which leaves an empty part.
std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V'))
        text.remove_prefix(1);
    // Cut before the search for a dash, because build metadata may hold one: in "1.0.0+a-b" it
    // would otherwise start a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos)
        text = text.substr(0, plus);
    Version version;
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        version.pre_release = split(text.substr(dash + 1), '.');
        for (auto part : version.pre_release)
            if (part.empty())
                return std::nullopt;
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        auto value = number(core[static_cast<size_t>(i)]);
        if (!value)
            return std::nullopt;
        version.core[i] = *value;
    }
    return version;
}

// Of two numeric identifiers the one with more digits is larger, so 10 follows 9 with no
// conversion that could overflow. Two textual ones compare byte by byte: "beta" follows "alpha".
int compare_identifiers(std::string_view a, std::string_view b) {
    bool a_number = is_number(a), b_number = is_number(b);
    if (a_number && b_number) {
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (a_number != b_number)
        return a_number ? -1 : 1; // numeric identifiers sort first
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// A member of another type reads as absent, so a numeric "version" is reported as a missing one.
std::string text_member(nlohmann::json const& object, char const* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::string_view platform_key() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

std::expected<int, std::string> compare_versions(std::string_view a, std::string_view b) {
    auto left = parse_version(a);
    if (!left)
        return std::unexpected("version illisible : " + std::string(a));
    auto right = parse_version(b);
    if (!right)
        return std::unexpected("version illisible : " + std::string(b));
    for (int i = 0; i < 3; ++i)
        if (left->core[i] != right->core[i])
            return left->core[i] < right->core[i] ? -1 : 1;
    auto const& lp = left->pre_release;
    auto const& rp = right->pre_release;
    // With equal cores, the version without pre-release parts is newer: 1.0.0 against 1.0.0-rc.1
    // gives 1.
    if (lp.empty() || rp.empty())
        return lp.empty() == rp.empty() ? 0 : (lp.empty() ? 1 : -1);
    for (size_t i = 0; i < lp.size() && i < rp.size(); ++i)
        if (int order = compare_identifiers(lp[i], rp[i]); order != 0)
            return order;
    // The shared parts are all equal here, so the longer list is newer: 1.0.0-rc.1 follows
    // 1.0.0-rc.
    return lp.size() == rp.size() ? 0 : (lp.size() < rp.size() ? -1 : 1);
}

std::expected<UpdateManifest, std::string> parse_update_manifest(std::string_view json_text) {
    if (json_nesting_exceeds(json_text))
        return std::unexpected(std::string("JSON illisible"));
    // The false turns parse exceptions off: bad JSON comes back as a discarded value, tested next.
    auto document = nlohmann::json::parse(json_text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::unexpected(std::string("JSON illisible"));
    UpdateManifest manifest;
    manifest.version = text_member(document, "version");
    if (manifest.version.empty())
        return std::unexpected(std::string("version absente"));
    if (!parse_version(manifest.version))
        return std::unexpected("version illisible : " + manifest.version);
    manifest.notes = text_member(document, "notes");
    manifest.pub_date = text_member(document, "pub_date");
    // Once "platforms" is present, the address and signature come from its entry alone; top-level
    // ones are no fallback.
    nlohmann::json const* source = &document;
    if (auto platforms = document.find("platforms"); platforms != document.end()) {
        if (!platforms->is_object())
            return std::unexpected(std::string("platforms doit être un objet"));
        auto entry = platforms->find(std::string(platform_key()));
        if (entry == platforms->end() || !entry->is_object())
            return std::unexpected("aucun paquet pour " + std::string(platform_key()));
        source = &*entry;
    }
    manifest.url = text_member(*source, "url");
    manifest.signature = text_member(*source, "signature");
    if (manifest.url.empty())
        return std::unexpected(std::string("adresse du paquet absente"));
    if (manifest.signature.empty())
        return std::unexpected(std::string("signature absente"));
    return manifest;
}

} // namespace varelix::plugins
