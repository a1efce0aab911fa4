// The error of every mail command, and the one place its kinds are named.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix {

struct PostivaError {
    enum class Kind { SessionRequired, DatabaseError, InvalidInput, NotFound, Keyring, Imap, Smtp, Internal };
    Kind kind;
    std::string message; // unused for SessionRequired

    PostivaError(Kind error_kind, std::string text = {}) : kind(error_kind), message(std::move(text)) {}
    // The tenant and database layer's error: Db → DatabaseError, Crypto → Internal with
    // "crypto: ", PermissionDenied → SessionRequired, the others by name.
    PostivaError(AppError const& error);

    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(PostivaError const&) const = default;
};

[[nodiscard]] char const* kind_name(PostivaError::Kind kind);

namespace postiva {

inline PostivaError imap_error(std::string text) { return {PostivaError::Kind::Imap, std::move(text)}; }
inline PostivaError smtp_error(std::string text) { return {PostivaError::Kind::Smtp, std::move(text)}; }
inline PostivaError keyring_error(std::string text) { return {PostivaError::Kind::Keyring, std::move(text)}; }

} // namespace postiva

} // namespace varelix
