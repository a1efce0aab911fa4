// Kinds, the conversion from the tenant layer and the wire form of BiError.
#include "bi/bi_error.h"

#include <utility>

namespace varelix::bi {

// Maps tenant-layer errors to dashboard errors and writes those as JSON. The constructor starts
// from Internal with the original message, and the cases change only what differs; to_json later
// takes the kind's text from kind_name.
BiError::BiError(AppError const& error) : m_kind(Kind::Internal), m_message(error.message) {
    switch (error.kind) {
    case AppError::Kind::Db: m_kind = Kind::DatabaseError; return;
    case AppError::Kind::Crypto: m_message = "crypto: " + error.message; return;
    case AppError::Kind::NotFound: m_kind = Kind::NotFound; return;
    case AppError::Kind::PermissionDenied:
        m_kind = Kind::SessionRequired;
        m_message.clear();
        return;
    case AppError::Kind::InvalidInput: m_kind = Kind::InvalidInput; return;
    case AppError::Kind::Internal: return;
    }
    // The listed kinds all return above; a new AppError kind needs its own case, as reaching this
    // is undefined behaviour.
    std::unreachable();
}

// These strings go out in the JSON, so renaming one changes what callers receive.
char const* kind_name(BiError::Kind kind) {
    switch (kind) {
    case BiError::Kind::SessionRequired: return "SessionRequired";
    case BiError::Kind::InvalidInput: return "InvalidInput";
    case BiError::Kind::NotFound: return "NotFound";
    case BiError::Kind::PathNotAllowed: return "PathNotAllowed";
    case BiError::Kind::Query: return "Query";
    case BiError::Kind::Timeout: return "Timeout";
    case BiError::Kind::DatabaseError: return "DatabaseError";
    case BiError::Kind::Internal: return "Internal";
    }
    std::unreachable();
}

nlohmann::ordered_json BiError::to_json() const {
    nlohmann::ordered_json out;
    out["kind"] = kind_name(m_kind);
    if (m_kind != Kind::SessionRequired)
        out["message"] = m_message;
    return out;
}

} // namespace varelix::bi
