// Generic passwords in the user's default keychain, named by a service and an account.
// Every failure is answered with the keychain's own text, ready to show:
//   "No matching entry found in secure storage"
//   "Data is not UTF-8 encoded"
//   "Couldn't access platform secure storage: <system text>" (locked, unreachable, refused)
//   "Platform secure storage failure: <system text>"
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace varelix::platform {

inline constexpr std::string_view KEYCHAIN_NO_ENTRY = "No matching entry found in secure storage";

// Creates or replaces the item; the secret is stored exactly as given.
[[nodiscard]] std::expected<void, std::string> keychain_store(std::string_view service, std::string_view account,
                                                              std::string_view secret);
[[nodiscard]] std::expected<std::string, std::string> keychain_read(std::string_view service,
                                                                    std::string_view account);
// A missing item is KEYCHAIN_NO_ENTRY.
[[nodiscard]] std::expected<void, std::string> keychain_remove(std::string_view service, std::string_view account);

} // namespace varelix::platform
