// The error of every account operation and account command. Its wire form keeps the
// shared {"kind", "message"} shape, but "message" carries the variant's payload (a text, a
// number, or {got, expected}) rather than the French display text, which stays back-end side.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace varelix {

struct AuthError {
    // Order is part of the contract (front end and backups refer to these kinds).
    enum class Kind {
        Derivation,
        InvalidParams,
        Io,
        SaltCorrupted,
        ParamsJsonInvalid,
        UnsupportedFormatVersion,
        UnknownArgon2Version,
        UnknownAlgorithm,
        Rng,
        SessionRequired,
        InvalidCredentials,
        EmailAlreadyExists,
        UserNotFound,
        AlreadyInitialized,
        InvalidInput,
        Database,
        Internal,
        EnvelopeAuthFailed,
        EnvelopeCrypto,
        InvalidRecoveryPhrase,
        EnvelopesFileInvalid,
    };

    Kind kind;
    std::string text;      // payload of the text variants
    uint64_t number = 0;   // version of the two version variants; `got` of SaltCorrupted
    uint64_t expected = 0; // `expected` of SaltCorrupted

    static AuthError derivation(std::string t) { return {Kind::Derivation, std::move(t)}; }
    static AuthError invalid_params(std::string t) { return {Kind::InvalidParams, std::move(t)}; }
    static AuthError io(std::string t) { return {Kind::Io, std::move(t)}; }
    static AuthError salt_corrupted(uint64_t got, uint64_t want) { return {Kind::SaltCorrupted, {}, got, want}; }
    static AuthError params_json_invalid(std::string t) { return {Kind::ParamsJsonInvalid, std::move(t)}; }
    static AuthError unsupported_format_version(uint32_t v) { return {Kind::UnsupportedFormatVersion, {}, v}; }
    static AuthError unknown_argon2_version(uint32_t v) { return {Kind::UnknownArgon2Version, {}, v}; }
    static AuthError unknown_algorithm(std::string t) { return {Kind::UnknownAlgorithm, std::move(t)}; }
    static AuthError rng(std::string t) { return {Kind::Rng, std::move(t)}; }
    static AuthError session_required() { return {Kind::SessionRequired, {}}; }
    static AuthError invalid_credentials() { return {Kind::InvalidCredentials, {}}; }
    static AuthError email_already_exists() { return {Kind::EmailAlreadyExists, {}}; }
    static AuthError user_not_found() { return {Kind::UserNotFound, {}}; }
    static AuthError already_initialized() { return {Kind::AlreadyInitialized, {}}; }
    static AuthError invalid_input(std::string t) { return {Kind::InvalidInput, std::move(t)}; }
    static AuthError database(std::string t) { return {Kind::Database, std::move(t)}; }
    static AuthError internal(std::string t) { return {Kind::Internal, std::move(t)}; }
    static AuthError envelope_auth_failed() { return {Kind::EnvelopeAuthFailed, {}}; }
    static AuthError envelope_crypto(std::string t) { return {Kind::EnvelopeCrypto, std::move(t)}; }
    static AuthError invalid_recovery_phrase() { return {Kind::InvalidRecoveryPhrase, {}}; }
    static AuthError envelopes_file_invalid(std::string t) { return {Kind::EnvelopesFileInvalid, std::move(t)}; }

    // The wire form (serialize_auth_error), for the command replies.
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(AuthError const&) const = default;
};

[[nodiscard]] char const* kind_name(AuthError::Kind kind);

// The French (or English, for the crypto variants) text shown in logs and in AppError messages.
[[nodiscard]] std::string auth_error_display(AuthError const& error);

// {"kind": …} plus "message" for the variants that carry something.
[[nodiscard]] nlohmann::ordered_json serialize_auth_error(AuthError const& error);

// For the shell-level commands (database health, relocation, backup) that report account
// failures as AppError: the variant of the table, the display text as message.
[[nodiscard]] AppError app_error_from_auth_error(AuthError const& error);

} // namespace varelix
