// The demonstration data set: 240 products (Parquet) and 600,000 sales lines (CSV) derived
// in SQL from DuckDB's hash of a row number and a salt, so every generation is identical.
#pragma once

#include "bi/bi_error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace varelix::bi {

struct BiSampleResult {
    std::string dir;
    std::string sales_csv;
    std::string products_parquet;
    int64_t sales_rows = 0;
    int64_t products_rows = 0;
};

// Writes ventes.csv and produits.parquet into `folder` (created when missing), each
// replaced whole by a rename.
[[nodiscard]] std::expected<BiSampleResult, BiError> create_sample_data(std::filesystem::path const& folder);

// The two statements that build the tables, for the benchmark's direct run.
[[nodiscard]] std::string sample_products_sql();
[[nodiscard]] std::string sample_sales_sql();

} // namespace varelix::bi
