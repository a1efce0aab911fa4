// Kinds and wire form of PostivaError.
#include "postiva/postiva_error.h"

#include <utility>

namespace varelix {

// Names the error kinds, maps the database layer's errors onto them and renders an error as JSON.
// Neither switch has a default case: a value outside the enumerators reaches std::unreachable,
// which is undefined behaviour, so a new kind needs its case here as well.
char const* kind_name(PostivaError::Kind kind) {
    using Kind = PostivaError::Kind;
    switch (kind) {
    case Kind::SessionRequired: return "SessionRequired";
    case Kind::DatabaseError: return "DatabaseError";
    case Kind::InvalidInput: return "InvalidInput";
    case Kind::NotFound: return "NotFound";
    case Kind::Keyring: return "Keyring";
    case Kind::Imap: return "Imap";
    case Kind::Smtp: return "Smtp";
    case Kind::Internal: return "Internal";
    }
    std::unreachable();
}

namespace {

PostivaError::Kind postiva_kind(AppError::Kind kind) {
    using Kind = PostivaError::Kind;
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

} // namespace

PostivaError::PostivaError(AppError const& error) : kind(postiva_kind(error.kind)) {
    // The kind is already set when the body runs; a PermissionDenied error leaves the message
    // empty.
    if (error.kind == AppError::Kind::Crypto)
        message = "crypto: " + error.message;
    else if (error.kind != AppError::Kind::PermissionDenied)
        message = error.message;
}

nlohmann::ordered_json PostivaError::to_json() const {
    // Text is left out here even when the two-argument constructor was given some along with
    // SessionRequired.
    if (kind == Kind::SessionRequired)
        return wire_error(kind_name(kind));
    return wire_error(kind_name(kind), message);
}

} // namespace varelix
