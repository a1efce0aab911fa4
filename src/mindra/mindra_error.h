// The error of every assistant command. A cloud failure also carries its audit class, set
// where the failure is recognised, so the audit log never has to guess it from a
// provider's wording.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace varelix {

struct MindraError {
    enum class Kind {
        SessionRequired,
        DatabaseError,
        InvalidInput,
        NotFound,
        LevelNotAvailable,
        ProviderUnavailable,
        ApiKeyMissing,
        Keyring,
        CloudProvider,
        Internal,
    };
    // Why a cloud call failed, as its audit row names it.
    enum class Cause { Auth, RateLimit, Server, Network, Refusal, TooLarge, BadResponse, CloudError };

    Kind kind;
    std::string message; // unused for SessionRequired
    std::optional<Cause> cause;

    MindraError(Kind error_kind, std::string text = {}) : kind(error_kind), message(std::move(text)) {}
    // Db → DatabaseError, Crypto → Internal with "crypto: ", PermissionDenied →
    // SessionRequired (text dropped), the others by name.
    MindraError(AppError const& error);

    static MindraError cloud(Cause cause, std::string text) {
        MindraError error(Kind::CloudProvider, std::move(text));
        error.cause = cause;
        return error;
    }
    static MindraError internal(std::string text) { return {Kind::Internal, std::move(text)}; }
    static MindraError invalid_input(std::string text) { return {Kind::InvalidInput, std::move(text)}; }
    static MindraError unavailable(std::string text) { return {Kind::ProviderUnavailable, std::move(text)}; }

    // "Provider unavailable: …", the English form used in logs and inside other texts.
    [[nodiscard]] std::string display() const;
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(MindraError const&) const = default;
};

[[nodiscard]] char const* kind_name(MindraError::Kind kind);

} // namespace varelix
