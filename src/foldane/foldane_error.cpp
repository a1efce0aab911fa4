// Kinds, conversions and the wire form of FoldaneError.
#include "foldane/foldane_error.h"

#include <fmt/format.h>

#include <utility>

namespace varelix::foldane {

// Turns failures of the tenant layer, the operating system and the settings parser into a kind
// with its text or count, and writes that as JSON. The kind is chosen at construction; to_json
// then uses it to decide whether a message is sent and whether it is text or a number. The
// switches over kinds have no default and end in std::unreachable, so a new enumerator needs its
// own case: running past the switch is undefined behaviour.
FoldaneError::FoldaneError(AppError const& error) : m_kind(Kind::Internal), m_message(error.message) {
    switch (error.kind) {
    case AppError::Kind::Db: m_kind = Kind::DatabaseError; return;
    case AppError::Kind::Crypto:
        m_kind = Kind::Internal;
        m_message = "crypto: " + error.message;
        return;
    case AppError::Kind::NotFound: m_kind = Kind::PathNotAllowed; return;
    case AppError::Kind::PermissionDenied:
        m_kind = Kind::SessionRequired;
        // Equality compares the text too, so clearing it makes this error equal to one built from
        // SessionRequired alone.
        m_message.clear();
        return;
    case AppError::Kind::InvalidInput: m_kind = Kind::InvalidInput; return;
    case AppError::Kind::Internal: m_kind = Kind::Internal; return;
    }
    std::unreachable();
}

FoldaneError FoldaneError::settings_json(std::string_view parser_text) {
    return database("settings json: " + std::string(parser_text));
}

std::string os_error_text(std::error_code const& code) {
    return fmt::format("{} (os error {})", code.message(), code.value());
}

FoldaneError FoldaneError::io(std::error_code const& code) {
    auto text = os_error_text(code);
    // Comparing with std::errc goes through the code's category, so a system_category code matches
    // as well as a generic one.
    if (code == std::errc::no_such_file_or_directory)
        return {Kind::PathNotFound, std::move(text)};
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
        return {Kind::PermissionDenied, std::move(text)};
    if (code == std::errc::file_exists)
        return {Kind::AlreadyExists, std::move(text)};
    return {Kind::IoError, std::move(text)};
}

// The count is kept in m_count, not in the text: message() stays empty and a caller that wants the
// number gets it from to_json.
FoldaneError FoldaneError::descendants_limit(int64_t count) {
    FoldaneError error(Kind::DescendantsLimitExceeded);
    error.m_count = count;
    return error;
}

// These literals are the kind strings to_json sends, so changing one changes the wire form.
char const* kind_name(FoldaneError::Kind kind) {
    switch (kind) {
    case FoldaneError::Kind::SessionRequired: return "SessionRequired";
    case FoldaneError::Kind::PathNotAllowed: return "PathNotAllowed";
    case FoldaneError::Kind::IoError: return "IoError";
    case FoldaneError::Kind::DatabaseError: return "DatabaseError";
    case FoldaneError::Kind::InvalidInput: return "InvalidInput";
    case FoldaneError::Kind::Internal: return "Internal";
    case FoldaneError::Kind::DescendantsLimitExceeded: return "DescendantsLimitExceeded";
    case FoldaneError::Kind::NameInvalid: return "NameInvalid";
    case FoldaneError::Kind::AlreadyExists: return "AlreadyExists";
    case FoldaneError::Kind::PathNotFound: return "PathNotFound";
    case FoldaneError::Kind::TrashFailed: return "TrashFailed";
    case FoldaneError::Kind::PermissionDenied: return "PermissionDenied";
    }
    std::unreachable();
}

nlohmann::ordered_json FoldaneError::to_json() const {
    if (m_kind == Kind::SessionRequired)
        return wire_error(kind_name(m_kind));
    if (m_kind == Kind::DescendantsLimitExceeded)
        return {{"kind", kind_name(m_kind)}, {"message", m_count}};
    return wire_error(kind_name(m_kind), m_message);
}

} // namespace varelix::foldane
