// The query command's pipeline: the checks of the SQL text (one read-only statement, no
// logging or secret functions) and the blocking body that runs it over its sources.
#pragma once

#include "bi/bi_error.h"
#include "bi/runner.h"
#include "bi/sources.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::bi {

struct BiQueryInput {
    std::string sql;
    std::vector<BiSource> sources;
    std::optional<uint32_t> max_rows;
};

struct BiQueryResult {
    QueryRows rows;
    int64_t duration_ms = 0;
};

inline constexpr std::size_t MAX_QUERY_BYTES = 200000;
inline constexpr std::size_t MAX_SOURCES = 16;
inline constexpr std::size_t DEFAULT_ROW_CAP = 5000;
inline constexpr std::size_t MAX_ROW_CAP = 50000;

// The one statement of the text, without its terminator and trimmed.
[[nodiscard]] std::expected<std::string, BiError> validate_query_text(std::string_view text);
// SELECT or WITH first, none of the denied functions anywhere.
[[nodiscard]] std::expected<void, BiError> check_read_only(std::string_view statement);
[[nodiscard]] std::size_t row_cap_of(std::optional<uint32_t> max_rows);
// Pattern, reserved words, at most 16 sources and no two names equal but for case.
[[nodiscard]] std::expected<void, BiError> validate_source_list(std::vector<BiSource> const& sources);

[[nodiscard]] std::expected<BiQueryResult, BiError> run_bi_query(BiQueryInput const& input,
                                                                 SourceAccessPolicy const& policy);

} // namespace varelix::bi
