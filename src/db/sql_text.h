// Statements put together at compile time from string literals and column-list constants,
// so each table's column list is written once and every statement stays a constant (no
// text is ever assembled from input).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace varelix::db {

template <size_t N>
struct SqlText {
    char text[N]{};
    [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
    constexpr operator std::string_view() const { return view(); }
};

// The parts one after another: sql_concat("SELECT ", document_columns, " FROM …").
template <size_t... N>
[[nodiscard]] consteval auto sql_concat(char const (&... parts)[N]) {
    SqlText<(N + ...) - sizeof...(N) + 1> out{};
    size_t at = 0;
    ((std::copy_n(parts, N - 1, out.text + at), at += N - 1), ...);
    return out;
}

} // namespace varelix::db
