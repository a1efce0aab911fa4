// Kinds, wire form and display texts of MindraError.
#include "mindra/mindra_error.h"

#include <fmt/format.h>

#include <utility>

namespace varelix {

// Turns an AppError into a MindraError and gives each error its two outward forms: wire JSON built
// on kind_name, and an English line built on display_prefix. The converting constructor settles
// the kind first through mindra_kind, and both forms then depend on that kind. SessionRequired is
// the special case throughout, as it carries no message in either form.
char const* kind_name(MindraError::Kind kind) {
    using Kind = MindraError::Kind;
    switch (kind) {
    case Kind::SessionRequired: return "SessionRequired";
    case Kind::DatabaseError: return "DatabaseError";
    case Kind::InvalidInput: return "InvalidInput";
    case Kind::NotFound: return "NotFound";
    case Kind::LevelNotAvailable: return "LevelNotAvailable";
    case Kind::ProviderUnavailable: return "ProviderUnavailable";
    case Kind::ApiKeyMissing: return "ApiKeyMissing";
    case Kind::Keyring: return "Keyring";
    case Kind::CloudProvider: return "CloudProvider";
    case Kind::Internal: return "Internal";
    }
    // The switch has no default, so a new enumerator needs its own case here and in
    // display_prefix. Reaching this point is undefined behaviour.
    std::unreachable();
}

namespace {

MindraError::Kind mindra_kind(AppError::Kind kind) {
    using Kind = MindraError::Kind;
    switch (kind) {
    case AppError::Kind::Db: return Kind::DatabaseError;
    case AppError::Kind::Crypto: return Kind::Internal;
    case AppError::Kind::NotFound: return Kind::NotFound;
    case AppError::Kind::PermissionDenied: return Kind::SessionRequired;
    case AppError::Kind::InvalidInput: return Kind::InvalidInput;
    case AppError::Kind::Internal: return Kind::Internal;
    }
    std::unreachable();
}

char const* display_prefix(MindraError::Kind kind) {
    using Kind = MindraError::Kind;
    switch (kind) {
    // No colon here, because display() returns this text alone.
    case Kind::SessionRequired: return "Session required";
    case Kind::DatabaseError: return "Database error: ";
    case Kind::InvalidInput: return "Invalid input: ";
    case Kind::NotFound: return "Not found: ";
    case Kind::LevelNotAvailable: return "Level not available: ";
    case Kind::ProviderUnavailable: return "Provider unavailable: ";
    case Kind::ApiKeyMissing: return "API key missing: ";
    case Kind::Keyring: return "Keyring error: ";
    case Kind::CloudProvider: return "Cloud provider error: ";
    case Kind::Internal: return "Internal error: ";
    }
    std::unreachable();
}

} // namespace

MindraError::MindraError(AppError const& error) : kind(mindra_kind(error.kind)) {
    // This tests the source kind, since Crypto and Internal both map to Internal and only the
    // source tells them apart. A Crypto error with the text "bad tag" displays as "Internal error:
    // crypto: bad tag".
    if (error.kind == AppError::Kind::Crypto)
        message = "crypto: " + error.message;
    else if (kind != Kind::SessionRequired)
        message = error.message;
}

std::string MindraError::display() const {
    if (kind == Kind::SessionRequired)
        return display_prefix(kind);
    return display_prefix(kind) + message;
}

nlohmann::ordered_json MindraError::to_json() const {
    // The wire form names only the kind here, even if a caller built the error with a text.
    if (kind == Kind::SessionRequired)
        return wire_error(kind_name(kind));
    return wire_error(kind_name(kind), message);
}

} // namespace varelix
