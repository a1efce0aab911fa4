// Provider keys in the keychain, one item per tenant and provider, and the binding of the
// OpenAI-compatible key to the server origin it was entered for. Blocking calls: run them
// on the blocking pool.
#pragma once

#include "core/secret.h"
#include "mindra/mindra_error.h"
#include "mindra/settings.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::mindra {

inline constexpr std::string_view KEYCHAIN_SERVICE = "varelix-mindra";
inline constexpr std::string_view KEY_HOST_ITEM = "openai_compatible:host";

// The provider's key; ApiKeyMissing when none is stored, Keyring on another failure.
[[nodiscard]] std::expected<SecretBytes, MindraError> read_provider_key(std::string const& tenant_hex,
                                                                       std::string_view provider);

// Whether the stored binding names `origin` (ASCII letter case ignored). No binding at all
// is refused too: the key must be entered again for this server, so a key never follows
// a changed base URL on its first use.
enum class Binding { Accepted, Refused };
struct BindingCheck {
    Binding binding;
    std::string stored; // the stored origin, empty when none
};
[[nodiscard]] std::expected<BindingCheck, MindraError> check_key_host_binding(std::string const& tenant_hex,
                                                                             std::string_view origin);
// Stores the origin as the binding, or deletes the binding (missing counts as done).
[[nodiscard]] std::expected<void, MindraError> key_host_entry(std::string const& tenant_hex,
                                                             std::optional<std::string> const& origin);

[[nodiscard]] std::expected<bool, MindraError> has_api_key(std::string const& tenant_hex, CloudProviderKind provider);
// Stores the trimmed key; for the OpenAI-compatible key, binds it to the origin the settings
// point to now (`origin`), or removes any binding when there is none.
[[nodiscard]] std::expected<void, MindraError> set_api_key(std::string const& tenant_hex, CloudProviderKind provider,
                                                          std::string& key, std::optional<std::string> const& origin);
[[nodiscard]] std::expected<void, MindraError> delete_api_key(std::string const& tenant_hex,
                                                             CloudProviderKind provider);

// Every occurrence of the key in `text` replaced with "[clé masquée]".
[[nodiscard]] std::string mask_api_key(std::string text, SecretBytes const* key);

} // namespace varelix::mindra
