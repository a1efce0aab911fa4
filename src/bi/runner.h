// One statement run in a loaded and locked session, its result turned into JSON rows under
// a row cap and a byte budget.
#pragma once

#include "bi/bi_error.h"
#include "bi/sandbox.h"

#include <duckdb.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace varelix::bi {

struct ResultColumn {
    std::string name;
    std::string data_type;
};

struct QueryRows {
    std::vector<ResultColumn> columns;
    std::vector<nlohmann::ordered_json> rows; // each an array, one value per column
    bool truncated = false;
};

inline constexpr std::size_t LONGEST_KEPT_STRING = 65536;
inline constexpr std::size_t NON_STRING_COST = 16;
inline constexpr std::size_t ROW_BYTE_BUDGET = 33554432;

// Proves the statement parses as one statement before it runs (a probe that fails first in
// the same batch), refuses parameters, then runs it and keeps at most `row_cap` rows.
[[nodiscard]] std::expected<QueryRows, BiError> run_probed_query(duckdb_connection connection, BiWatchdog const& watchdog,
                                                                 std::string const& statement, std::size_t row_cap);

// The SQL type name of a result column (DECIMAL(18,2), TIMESTAMP WITH TIME ZONE, …).
[[nodiscard]] std::string duckdb_type_name(duckdb_logical_type type);

// A string longer than the limit cut on a character boundary, followed by "…".
[[nodiscard]] std::string cut_long_string(std::string_view text);

} // namespace varelix::bi
