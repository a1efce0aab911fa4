// The error of every file-explorer command: twelve kinds in a fixed order, and the one wire
// form they travel in. Conversions from the tenant layer, the file system and the settings
// parser live here too, so a kind is chosen in one place.
#pragma once

#include "core/app_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace varelix::foldane {

class FoldaneError {
public:
    enum class Kind {
        SessionRequired,
        PathNotAllowed,
        IoError,
        DatabaseError,
        InvalidInput,
        Internal,
        DescendantsLimitExceeded,
        NameInvalid,
        AlreadyExists,
        PathNotFound,
        TrashFailed,
        PermissionDenied,
    };

    FoldaneError(Kind kind, std::string message = {}) : m_kind(kind), m_message(std::move(message)) {}
    // The tenant layer's error: Db → DatabaseError, Crypto → Internal "crypto: …", NotFound →
    // PathNotAllowed, PermissionDenied → SessionRequired (no text), the rest by name.
    FoldaneError(AppError const& error);

    static FoldaneError database(std::string text) { return {Kind::DatabaseError, std::move(text)}; }
    static FoldaneError invalid_input(std::string text) { return {Kind::InvalidInput, std::move(text)}; }
    static FoldaneError path_not_allowed(std::string text) { return {Kind::PathNotAllowed, std::move(text)}; }
    // A stored setting that is not the JSON its reader expects: "settings json: {parser text}".
    static FoldaneError settings_json(std::string_view parser_text);
    // A system I/O error by kind: not found, permission denied, already exists, else IoError;
    // the text is "{description} (os error {n})".
    static FoldaneError io(std::error_code const& code);
    static FoldaneError descendants_limit(int64_t count);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::string const& message() const { return m_message; }
    // {"kind"} for SessionRequired, {"kind", "message": integer} for the descendants limit,
    // else {"kind", "message": text}.
    [[nodiscard]] nlohmann::ordered_json to_json() const;
    bool operator==(FoldaneError const&) const = default;

private:
    Kind m_kind;
    std::string m_message;
    int64_t m_count = 0;
};

[[nodiscard]] char const* kind_name(FoldaneError::Kind kind);

// "{description} (os error {n})", the form every system error text takes in a message.
[[nodiscard]] std::string os_error_text(std::error_code const& code);

} // namespace varelix::foldane
