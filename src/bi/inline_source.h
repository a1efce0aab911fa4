// A table sent inline by the page: its column names made readable and unique, one SQL type
// per column chosen from its cells, and its rows appended without ever becoming SQL text.
#pragma once

#include "bi/bi_error.h"
#include "bi/sandbox.h"
#include "bi/sources.h"

#include <duckdb.h>

#include <expected>
#include <string>
#include <vector>

namespace varelix::bi {

// The names the table's columns get, in order.
[[nodiscard]] std::vector<std::string> inline_column_names(std::vector<std::string> const& received);
// BIGINT, DOUBLE, BOOLEAN, DATE or VARCHAR per column; InvalidInput at the first array or
// object cell.
[[nodiscard]] std::expected<std::vector<std::string>, BiError> inline_column_types(InlineSource const& source);

[[nodiscard]] std::expected<void, BiError> load_inline_source(duckdb_connection connection, BiWatchdog const& watchdog,
                                                              InlineSource const& source);

} // namespace varelix::bi
