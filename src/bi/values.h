// Reading one result column of a DuckDB chunk as JSON values: integers beyond 2^53 − 1 as
// digit strings, non-finite floats as "NaN"/"inf"/"-inf", decimals exactly, timestamps and
// dates as ISO text. The runner hands every other type over as text.
#pragma once

#include <duckdb.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace varelix::bi {

class ColumnReader {
public:
    ColumnReader(duckdb_result* result, idx_t column);
    ColumnReader(ColumnReader&& other) noexcept;
    ~ColumnReader();
    ColumnReader(ColumnReader const&) = delete;
    ColumnReader& operator=(ColumnReader const&) = delete;

    // The column's vector of the next chunk.
    void attach(duckdb_vector vector);
    [[nodiscard]] nlohmann::ordered_json read(idx_t row) const;

private:
    duckdb_logical_type m_type = nullptr;
    duckdb_type m_id;
    duckdb_type m_decimal_storage = DUCKDB_TYPE_INVALID;
    uint8_t m_decimal_scale = 0;
    void* m_data = nullptr;
    uint64_t* m_validity = nullptr;
};

// Whether ColumnReader converts the type itself; the others are read as DuckDB's text.
[[nodiscard]] bool has_direct_json_form(duckdb_type type);

// 128-bit integers as JSON: a number within ±(2^53 − 1), else the decimal digits.
[[nodiscard]] nlohmann::ordered_json wide_integer_json(__int128 value);
[[nodiscard]] nlohmann::ordered_json unsigned_wide_integer_json(unsigned __int128 value);
[[nodiscard]] nlohmann::ordered_json double_json(double value);
// The exact decimal text of unscaled/10^scale; a number when |unscaled| ≤ 2^53 − 1.
[[nodiscard]] nlohmann::ordered_json decimal_json(__int128 unscaled, uint8_t scale);
// "%Y-%m-%dT%H:%M:%S" with a fraction when there is one; `units_per_second` is 1, 10^3,
// 10^6 or 10^9.
[[nodiscard]] std::string timestamp_text(int64_t count, int64_t units_per_second, bool with_zone);
[[nodiscard]] std::string date_text(int32_t days);

} // namespace varelix::bi
