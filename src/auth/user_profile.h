// The account profile returned by login, creation, recovery and the profile commands,
// and the reads and insert of the users table behind it.
#pragma once

#include "auth/auth_error.h"
#include "core/ids.h"
#include "db/connection.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix {

struct UserProfile {
    Uuid user_id{};
    std::string display_name;
    std::string email;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool operator==(UserProfile const&) const = default;
};

// {"user_id": 8-4-4-4-12 lower-case hex, "display_name", "email", "created_at", "updated_at"}
[[nodiscard]] nlohmann::ordered_json profile_to_json(UserProfile const& profile);

// A failed INSERT or UPDATE of a user: `EmailAlreadyExists` for a violation of the unique
// e-mail index (extended code 2067 and the index or column named in the text), else
// `Database` with `prefix` + the error text.
[[nodiscard]] AuthError user_insert_error(AppError const& error, int extended_code, std::string_view prefix = {});

// INSERT INTO wardel_users with positional values, as account creation writes it.
[[nodiscard]] std::expected<void, AuthError> insert_user(db::Connection& connection, UserProfile const& profile,
                                                         Uuid const& tenant_id);
// The user of this tenant with this normalised e-mail; nothing when there is none.
[[nodiscard]] std::expected<std::optional<UserProfile>, AppError> find_user_by_email(db::Connection& connection,
                                                                                     Uuid const& tenant_id,
                                                                                     std::string_view email);
// The tenant's user with the smallest created_at; nothing when the tenant has no user.
[[nodiscard]] std::expected<std::optional<UserProfile>, AppError> first_user_profile(db::Connection& connection,
                                                                                     Uuid const& tenant_id);

} // namespace varelix
