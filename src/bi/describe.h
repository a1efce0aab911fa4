// What one source looks like: its columns, its row count and its first 20 rows, loaded
// exactly as a dashboard query loads it.
#pragma once

#include "bi/bi_error.h"
#include "bi/runner.h"
#include "bi/sources.h"

#include <cstdint>
#include <expected>
#include <string>

namespace varelix::bi {

inline constexpr std::size_t PREVIEW_ROWS = 20;

struct BiSourceDescription {
    std::string name;
    QueryRows preview;
    int64_t row_count = 0;
};

[[nodiscard]] std::expected<BiSourceDescription, BiError> describe_source(BiSource const& source,
                                                                          SourceAccessPolicy const& policy);

} // namespace varelix::bi
