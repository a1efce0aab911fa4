// Errors of the database and tenant layer and of the shell-level commands, and the error of
// the module commands that have no enum of their own. Every error reaches the front end in
// one wire form: {"kind", "message"}, with no "message" for a variant that carries none.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace varelix {

// A call that needs a logged-in user when none is: the accounts' SessionRequired, which
// other rooms answer as PermissionDenied with this text.
inline constexpr std::string_view SESSION_REQUIRED_TEXT = "Session requise \u2014 utilisateur non authentifi\u00e9";

struct AppError {
    enum class Kind { Db, Crypto, NotFound, PermissionDenied, InvalidInput, Internal };
    Kind kind;
    std::string message;

    static AppError db(std::string text) { return {Kind::Db, std::move(text)}; }
    static AppError crypto(std::string text) { return {Kind::Crypto, std::move(text)}; }
    static AppError not_found(std::string text) { return {Kind::NotFound, std::move(text)}; }
    static AppError permission_denied(std::string text) { return {Kind::PermissionDenied, std::move(text)}; }
    static AppError invalid_input(std::string text) { return {Kind::InvalidInput, std::move(text)}; }
    static AppError internal(std::string text) { return {Kind::Internal, std::move(text)}; }

    // "Database error: …", the English display form used inside other texts.
    [[nodiscard]] std::string display() const;
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(AppError const&) const = default;
};

[[nodiscard]] char const* kind_name(AppError::Kind kind);

struct CommandError {
    enum class Kind { SessionRequired, DatabaseError, InvalidInput, NotFound, Internal };
    Kind kind;
    std::string message; // unused for SessionRequired

    CommandError(Kind error_kind, std::string text = {}) : kind(error_kind), message(std::move(text)) {}
    // How a module passes on an error of the database and tenant layer: implicit, so an
    // operation answering CommandError returns the AppError of a failed call as it is.
    CommandError(AppError const& error);

    static CommandError session_required() { return {Kind::SessionRequired, {}}; }
    static CommandError database(std::string text) { return {Kind::DatabaseError, std::move(text)}; }
    static CommandError invalid_input(std::string text) { return {Kind::InvalidInput, std::move(text)}; }
    static CommandError not_found(std::string text) { return {Kind::NotFound, std::move(text)}; }
    static CommandError internal(std::string text) { return {Kind::Internal, std::move(text)}; }

    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(CommandError const&) const = default;
};

[[nodiscard]] char const* kind_name(CommandError::Kind kind);

// The wire form shared by every error enum: kind, then message when there is one.
[[nodiscard]] nlohmann::ordered_json wire_error(std::string_view kind, std::string const& message);
[[nodiscard]] nlohmann::ordered_json wire_error(std::string_view kind);

} // namespace varelix
