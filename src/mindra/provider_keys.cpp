// Keychain items of the assistant over the platform keychain.
#include "mindra/provider_keys.h"

#include "core/unicode_text.h"
#include "platform/keychain.h"

#include <fmt/format.h>

#include <algorithm>

namespace varelix::mindra {

namespace {

// Keeps provider keys, and the origin binding of the OpenAI-compatible key, as keychain items
// under one service name. The account built here separates tenants: tenant "ab12" with
// KEY_HOST_ITEM gives "ab12:openai_compatible:host". Storing or deleting the OpenAI-compatible key
// also updates its binding through key_host_entry, and check_key_host_binding later compares that
// binding with the origin about to be used. Changing this format would leave stored items out of
// reach.
std::string account(std::string const& tenant_hex, std::string_view item) {
    return tenant_hex + ":" + std::string(item);
}

MindraError keyring(std::string const& text) { return {MindraError::Kind::Keyring, text}; }

// A missing item is known only by this exact error text; other texts are reported as Keyring
// failures.
bool is_missing(std::string const& text) { return text == platform::KEYCHAIN_NO_ENTRY; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // The unsigned char parameters matter, because std::tolower is undefined for negative values.
    // Texts of different lengths compare as unequal.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::expected<SecretBytes, MindraError> read_provider_key(std::string const& tenant_hex, std::string_view provider) {
    auto key = platform::keychain_read(KEYCHAIN_SERVICE, account(tenant_hex, provider));
    if (!key) {
        if (is_missing(key.error()))
            return std::unexpected(MindraError(
                MindraError::Kind::ApiKeyMissing,
                fmt::format("Aucune clé API enregistrée pour « {} ». Saisissez votre clé dans MINDRA → N2 (elle est "
                            "stockée dans le trousseau de votre OS).",
                            provider)));
        return std::unexpected(keyring(key.error()));
    }
    return SecretBytes::take(*key);
}

std::expected<BindingCheck, MindraError> check_key_host_binding(std::string const& tenant_hex,
                                                               std::string_view origin) {
    auto stored = platform::keychain_read(KEYCHAIN_SERVICE, account(tenant_hex, KEY_HOST_ITEM));
    if (!stored) {
        if (is_missing(stored.error()))
            return BindingCheck{Binding::Refused, {}};
        return std::unexpected(keyring(stored.error()));
    }
    // The whole origin is compared, so a different scheme or port is refused as well as a
    // different host.
    if (equal_ignoring_ascii_case(*stored, origin))
        return BindingCheck{Binding::Accepted, *stored};
    return BindingCheck{Binding::Refused, *stored};
}

std::expected<void, MindraError> key_host_entry(std::string const& tenant_hex,
                                               std::optional<std::string> const& origin) {
    auto item = account(tenant_hex, KEY_HOST_ITEM);
    if (origin) {
        if (auto written = platform::keychain_store(KEYCHAIN_SERVICE, item, *origin); !written)
            return std::unexpected(keyring(written.error()));
        return {};
    }
    auto removed = platform::keychain_remove(KEYCHAIN_SERVICE, item);
    // Treating a missing item as done lets the removal be repeated without an error.
    if (!removed && !is_missing(removed.error()))
        return std::unexpected(keyring(removed.error()));
    return {};
}

std::expected<bool, MindraError> has_api_key(std::string const& tenant_hex, CloudProviderKind provider) {
    auto key = platform::keychain_read(KEYCHAIN_SERVICE, account(tenant_hex, provider_name(provider)));
    if (key) {
        // The key is read only to learn that it exists, so its text is wiped at once.
        wipe_string(*key);
        return true;
    }
    if (is_missing(key.error()))
        return false;
    return std::unexpected(keyring(key.error()));
}

std::expected<void, MindraError> set_api_key(std::string const& tenant_hex, CloudProviderKind provider,
                                            std::string& key, std::optional<std::string> const& origin) {
    auto trimmed = trim_white_space(key);
    // The caller's string is wiped on every path, even when the key is refused as blank. The
    // trimmed copy must therefore be taken first.
    wipe_string(key);
    if (trimmed.empty())
        return std::unexpected(MindraError::invalid_input("clé API vide"));
    auto written = platform::keychain_store(KEYCHAIN_SERVICE, account(tenant_hex, provider_name(provider)), trimmed);
    // Wiping comes before the result is tested, so a failed store clears the copy too.
    wipe_string(trimmed);
    if (!written)
        return std::unexpected(keyring(written.error()));
    if (provider != CloudProviderKind::OpenAiCompatible)
        return {};
    // The binding changes only after the key is stored, so a failed key write leaves the earlier
    // binding as it was.
    return key_host_entry(tenant_hex, origin);
}

std::expected<void, MindraError> delete_api_key(std::string const& tenant_hex, CloudProviderKind provider) {
    auto removed = platform::keychain_remove(KEYCHAIN_SERVICE, account(tenant_hex, provider_name(provider)));
    // A key that is already gone does not stop the call, so a leftover binding is still removed
    // below.
    if (!removed && !is_missing(removed.error()))
        return std::unexpected(keyring(removed.error()));
    if (provider != CloudProviderKind::OpenAiCompatible)
        return {};
    return key_host_entry(tenant_hex, std::nullopt);
}

std::string mask_api_key(std::string text, SecretBytes const* key) {
    // An empty needle matches at every position, so the loop below would keep inserting masks
    // without end.
    if (key == nullptr || key->empty())
        return text;
    constexpr std::string_view mask = "[clé masquée]";
    auto needle = key->view();
    // The search resumes after the inserted mask, so a key that happens to occur inside the mask
    // text is not replaced again and again. With key "abc" in "x abc y", the match is at 2 and the
    // next search starts at 2 plus the mask's length in bytes.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + mask.size()))
        text.replace(at, needle.size(), mask);
    return text;
}

} // namespace varelix::mindra
