// The account operations, as plain blocking functions run on the blocking pool: creation,
// login, access restore with the recovery phrase, profile read and update, password
// change. They know nothing of JSON transport; passwords arrive as wiping buffers.
#pragma once

#include "auth/auth_error.h"
#include "auth/auth_state.h"
#include "auth/create_user_memo.h"
#include "auth/user_profile.h"
#include "core/secret.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varelix {

// The first account: data key, recovery phrase, both envelopes, the database (any earlier
// one without usable key files is set aside first), the user row, the key files, the
// session. A repeat of a success within 120 s answers the first result.
[[nodiscard]] std::expected<CreateUserResult, AuthError> create_user(AuthState const& state, std::string_view email,
                                                                     std::string_view display_name,
                                                                     SecretBytes password);

// Moves an existing database (and its -wal, -shm) and any existing key file aside under
// "<name>.orphelin-<ms>[suffix]": nothing that could open the old data is ever deleted or
// overwritten. `Database` "base orpheline non déplacée : …" when a rename fails.
[[nodiscard]] std::expected<void, AuthError> set_aside_orphan_database(std::filesystem::path const& db_path,
                                                                       std::filesystem::path const& auth_dir);

// Opens the session with e-mail and password. Refusals cost one full derivation.
[[nodiscard]] std::expected<UserProfile, AuthError> login(AuthState const& state, std::string_view email,
                                                          SecretBytes password);

// Opens the recovery envelope with the phrase, re-wraps the data key for `new_password`,
// then opens the session of the tenant's first user.
[[nodiscard]] std::expected<UserProfile, AuthError> restore_with_recovery(AuthState const& state,
                                                                          std::string_view phrase,
                                                                          SecretBytes new_password);

[[nodiscard]] std::expected<UserProfile, AuthError> get_profile(AuthState const& state);
[[nodiscard]] std::expected<UserProfile, AuthError> update_profile(AuthState const& state,
                                                                   std::optional<std::string> display_name,
                                                                   std::optional<std::string> email);

// Re-wraps the data key under the new password; the session and database are untouched.
[[nodiscard]] std::expected<void, AuthError> change_password(AuthState const& state, SecretBytes old_password,
                                                             SecretBytes new_password);

// The text answered when the key files exist but the database file does not: opening
// would otherwise create an empty database and answer a misleading InvalidCredentials.
[[nodiscard]] AuthError database_missing_error(std::filesystem::path const& db_path);

} // namespace varelix
