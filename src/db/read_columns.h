// The one way a module maps a row onto its record: the columns, in order, into the members
// given, with the getters' type checks. Stored text must be valid UTF-8: the front end
// would receive it altered (each bad byte replaced) and its next save would write the
// alteration back, so such a row is refused rather than answered.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace varelix::db {

// Db "Invalid UTF-8 text at index: 3, name: content_text" (logged) when the text is not
// UTF-8.
[[nodiscard]] std::expected<void, AppError> check_stored_text(Row const& row, size_t index, std::string const& text);

namespace detail {

template <typename T>
std::expected<void, AppError> read_column(Row const& row, size_t index, T& out) {
    auto value = row.get<T>(index);
    if (!value)
        return std::unexpected(value.error());
    out = std::move(*value);
    return {};
}

template <typename T>
std::expected<void, AppError> check_column_text(Row const&, size_t, T const&) {
    return {};
}
inline std::expected<void, AppError> check_column_text(Row const& row, size_t index, std::string const& text) {
    return check_stored_text(row, index, text);
}
inline std::expected<void, AppError> check_column_text(Row const& row, size_t index,
                                                       std::optional<std::string> const& text) {
    return text ? check_stored_text(row, index, *text) : std::expected<void, AppError>{};
}

} // namespace detail

// Reads column 0 into the first member, column 1 into the second, and so on; each member's
// type is the getter's (Row::get). Every type is checked before any text, so a wrong
// storage class is reported first. On failure the members already read hold their new
// values: the caller drops the record.
template <typename... T>
[[nodiscard]] std::expected<void, AppError> read_columns(Row const& row, T&... out) {
    std::expected<void, AppError> result;
    size_t index = 0;
    ((result = detail::read_column(row, index++, out)) && ...);
    if (!result)
        return result;
    index = 0;
    ((result = detail::check_column_text(row, index++, out)) && ...);
    return result;
}

} // namespace varelix::db
