// The operating system's keychain: generic passwords addressed by (service, account). The
// implementation lives with the platform (the Secret Service on Linux); callers run these
// blocking calls off the command threads.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace varelix::platform {

struct KeychainError {
    bool missing = false; // no item for (service, account)
    std::string text;     // the keychain layer's description
};

// The stored password; the caller wipes it when done.
[[nodiscard]] std::expected<std::string, KeychainError> keychain_read(std::string_view service,
                                                                     std::string_view account);
// Creates or replaces the item.
[[nodiscard]] std::expected<void, KeychainError> keychain_write(std::string_view service, std::string_view account,
                                                               std::string_view password);
// Removes the item; a missing item is reported as missing.
[[nodiscard]] std::expected<void, KeychainError> keychain_delete(std::string_view service,
                                                                std::string_view account);

} // namespace varelix::platform
