// Display and wire forms of AppError and CommandError, and the conversion between them.
#include "core/app_error.h"

#include <utility>

namespace varelix {

// Gives both error types their names, texts and JSON. The kind_name overloads supply the string
// that wire_error writes as the kind, so renaming one changes what the front end receives. An
// AppError becomes a CommandError through command_kind and the converting constructor, which
// reduce six kinds to five and adjust the message to match.
char const* kind_name(AppError::Kind kind) {
    switch (kind) {
    case AppError::Kind::Db: return "Db";
    case AppError::Kind::Crypto: return "Crypto";
    case AppError::Kind::NotFound: return "NotFound";
    case AppError::Kind::PermissionDenied: return "PermissionDenied";
    case AppError::Kind::InvalidInput: return "InvalidInput";
    case AppError::Kind::Internal: return "Internal";
    }
    // The switch has no default and lists every kind. A new kind needs its own case in each of
    // these switches, because reaching this point is undefined behaviour.
    std::unreachable();
}

std::string AppError::display() const {
    switch (kind) {
    case Kind::Db: return "Database error: " + message;
    case Kind::Crypto: return "Crypto error: " + message;
    case Kind::NotFound: return "Not found: " + message;
    case Kind::PermissionDenied: return "Permission denied: " + message;
    case Kind::InvalidInput: return "Invalid input: " + message;
    case Kind::Internal: return "Internal error: " + message;
    }
    std::unreachable();
}

// The message goes out without the English prefix of display(): not_found("x") gives kind
// "NotFound" and message "x".
nlohmann::ordered_json AppError::to_json() const { return wire_error(kind_name(kind), message); }

char const* kind_name(CommandError::Kind kind) {
    switch (kind) {
    case CommandError::Kind::SessionRequired: return "SessionRequired";
    case CommandError::Kind::DatabaseError: return "DatabaseError";
    case CommandError::Kind::InvalidInput: return "InvalidInput";
    case CommandError::Kind::NotFound: return "NotFound";
    case CommandError::Kind::Internal: return "Internal";
    }
    std::unreachable();
}

nlohmann::ordered_json CommandError::to_json() const {
    // The message key is left out for this kind even if the field holds text.
    if (kind == Kind::SessionRequired)
        return wire_error(kind_name(kind));
    return wire_error(kind_name(kind), message);
}

namespace {

// Crypto has no counterpart and becomes Internal, while PermissionDenied becomes SessionRequired
// whatever its text says.
CommandError::Kind command_kind(AppError::Kind kind) {
    switch (kind) {
    case AppError::Kind::Db: return CommandError::Kind::DatabaseError;
    case AppError::Kind::Crypto: return CommandError::Kind::Internal;
    case AppError::Kind::NotFound: return CommandError::Kind::NotFound;
    case AppError::Kind::PermissionDenied: return CommandError::Kind::SessionRequired;
    case AppError::Kind::InvalidInput: return CommandError::Kind::InvalidInput;
    case AppError::Kind::Internal: return CommandError::Kind::Internal;
    }
    std::unreachable();
}

} // namespace

CommandError::CommandError(AppError const& error) : kind(command_kind(error.kind)) {
    // The prefix keeps the origin visible once the kind is only Internal: crypto("bad tag") ends
    // as "crypto: bad tag". The text of PermissionDenied is dropped, leaving the message empty.
    if (error.kind == AppError::Kind::Crypto)
        message = "crypto: " + error.message;
    else if (error.kind != AppError::Kind::PermissionDenied)
        message = error.message;
}

nlohmann::ordered_json wire_error(std::string_view kind, std::string const& message) {
    // The ordered type keeps insertion order, so kind comes before message. An empty message is
    // still written, as "".
    nlohmann::ordered_json out;
    out["kind"] = std::string(kind);
    out["message"] = message;
    return out;
}

nlohmann::ordered_json wire_error(std::string_view kind) {
    nlohmann::ordered_json out;
    out["kind"] = std::string(kind);
    return out;
}

} // namespace varelix
