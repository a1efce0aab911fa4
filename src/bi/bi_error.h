// The error of every dashboard command: eight kinds in a fixed order and their wire form.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::bi {

class BiError {
public:
    enum class Kind { SessionRequired, InvalidInput, NotFound, PathNotAllowed, Query, Timeout, DatabaseError, Internal };

    BiError(Kind kind, std::string message = {}) : m_kind(kind), m_message(std::move(message)) {}
    // The tenant layer's error: Db → DatabaseError, Crypto → Internal "crypto: …",
    // PermissionDenied → SessionRequired (no text), the rest by name.
    BiError(AppError const& error);

    static BiError invalid_input(std::string text) { return {Kind::InvalidInput, std::move(text)}; }
    static BiError path_not_allowed(std::string text) { return {Kind::PathNotAllowed, std::move(text)}; }
    static BiError query(std::string text) { return {Kind::Query, std::move(text)}; }
    static BiError internal(std::string text) { return {Kind::Internal, std::move(text)}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::string const& message() const { return m_message; }
    // {"kind"} for SessionRequired, else {"kind", "message"}.
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(BiError const&) const = default;

private:
    Kind m_kind;
    std::string m_message;
};

[[nodiscard]] char const* kind_name(BiError::Kind kind);

} // namespace varelix::bi
