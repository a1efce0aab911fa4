// Conversions of DuckDB values to JSON, and the SQL names of result column types.
#include "bi/values.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace varelix::bi {

namespace {

// Turns the cells of a DuckDB result column into JSON values and names the column's SQL type. A
// ColumnReader is built once per column, attached to a chunk's vector, and then asked for rows;
// read dispatches on the type id to a helper for wide integers, doubles, decimals, timestamps or
// dates. Those helpers share the digit and calendar functions of the anonymous namespace. This
// bound is the largest integer up to which a double holds every integer exactly, so integers
// beyond it leave as strings instead of numbers.
constexpr int64_t MAX_SAFE_INTEGER = 9007199254740991; // 2^53 − 1

// Peels off decimal digits from the lowest up. Zero needs its own branch because the loop would
// produce an empty string for it.
std::string digits_of(unsigned __int128 magnitude) {
    if (magnitude == 0)
        return "0";
    std::string out;
    while (magnitude > 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return out;
}

// The subtraction is done in unsigned arithmetic, which wraps modulo 2^128. So the smallest
// __int128, whose positive counterpart does not fit the signed type, still yields 2^127 without
// overflow.
unsigned __int128 magnitude_of(__int128 value) {
    return value < 0 ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(value)
                     : static_cast<unsigned __int128>(value);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 to 0000-03-01, so that a year starts in March and the leap day falls at its end.
    // For days = 0 this gives 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, hence 1 January,
    // and the year 1969 is raised to 1970 at the end.
    days += 719468;
    // An era is 400 years or 146097 days. Division truncates toward zero, so negative days are
    // shifted by 146096 first to round down; day -1 then belongs to era -1 and doe stays within 0
    // to 146096.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    auto doe = static_cast<unsigned>(days - era * 146097);
    // The terms take leap days out of the day count before dividing by 365: one per 4 years,
    // except for centuries, with the last day of the era corrected separately.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    year = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0, and five of them from March on span 153 days. With doy 306 this
    // gives 10, which the lines below map to January.
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    if (month <= 2)
        ++year;
}

std::string civil_text(int64_t days) {
    int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

// T must have exactly the width of the vector's stored element, since it also sets the stride
// between rows. The copy through memcpy avoids any alignment or aliasing assumption about the
// buffer.
template <typename T>
T cell(void* data, idx_t row) {
    T value;
    std::memcpy(&value, static_cast<char*>(data) + row * sizeof(T), sizeof(T));
    return value;
}

} // namespace

nlohmann::ordered_json wide_integer_json(__int128 value) {
    // Both ends are inclusive: 9007199254740991 stays a number, 9007199254740992 becomes the
    // string "9007199254740992".
    if (value >= -MAX_SAFE_INTEGER && value <= MAX_SAFE_INTEGER)
        return static_cast<int64_t>(value);
    return (value < 0 ? "-" : "") + digits_of(magnitude_of(value));
}

nlohmann::ordered_json unsigned_wide_integer_json(unsigned __int128 value) {
    if (value <= static_cast<unsigned __int128>(MAX_SAFE_INTEGER))
        return static_cast<int64_t>(value);
    return digits_of(value);
}

// JSON has no literal for NaN or the infinities, so they travel as strings; a consumer of a
// floating column has to expect either kind.
nlohmann::ordered_json double_json(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

nlohmann::ordered_json decimal_json(__int128 unscaled, uint8_t scale) {
    if (scale == 0)
        return wide_integer_json(unscaled);
    auto magnitude = magnitude_of(unscaled);
    auto digits = digits_of(magnitude);
    // Pads with zeros until one digit is left before the point. For unscaled 5 and scale 2, "5"
    // gets 2 - 1 + 1 = 2 zeros and becomes "005", which is split into "0.05".
    if (digits.size() <= scale)
        digits.insert(digits.begin(), scale - digits.size() + 1, '0');
    auto text = (unscaled < 0 ? "-" : "") + digits.substr(0, digits.size() - scale) + "." +
                digits.substr(digits.size() - scale);
    // The bound applies to the unscaled magnitude, not to the decimal's value. The text is parsed
    // back rather than divided by a power of ten, which gives the double nearest to the decimal;
    // from_chars does not depend on the locale.
    if (magnitude <= static_cast<unsigned __int128>(MAX_SAFE_INTEGER)) {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return double_json(value);
    }
    return text;
}

// units_per_second must be nonzero and divide 10^9, because it is a divisor here and scales the
// fraction below. with_zone just appends "Z"; the time itself is not shifted.
std::string timestamp_text(int64_t count, int64_t units_per_second, bool with_zone) {
    int64_t seconds = count / units_per_second;
    int64_t sub = count % units_per_second;
    // Division truncates toward zero, so moments before 1970 need a borrow to keep the fraction
    // positive. A count of -1 at 1000 units per second becomes second -1 with sub 999, and the
    // same borrow on days below leads to 1969-12-31T23:59:59.999000.
    if (sub < 0) {
        sub += units_per_second;
        --seconds;
    }
    int64_t days = seconds / 86400;
    int64_t in_day = seconds % 86400;
    if (in_day < 0) {
        in_day += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    // Years that do not fit four digits come back as the raw count in the column's own unit,
    // without a "Z".
    if (year < 0 || year > 9999)
        return std::to_string(count);
    auto text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, in_day / 3600, in_day / 60 % 60,
                            in_day % 60);
    if (sub != 0) {
        // The fraction has six digits unless it needs nanosecond precision: 5 ms prints as
        // .005000, 5 ns as .000000005. A zero fraction is left out.
        int64_t nanos = sub * (1000000000 / units_per_second);
        if (nanos % 1000 == 0)
            text += fmt::format(".{:06}", nanos / 1000);
        else
            text += fmt::format(".{:09}", nanos);
    }
    if (with_zone)
        text += "Z";
    return text;
}

std::string date_text(int32_t days) {
    int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(days, year, month, day);
    // Checked before formatting, as in timestamp_text: a year outside 0 to 9999 yields the plain
    // day count.
    if (year < 0 || year > 9999)
        return std::to_string(days);
    return civil_text(days);
}

// Keep this list in step with the switch in ColumnReader::read. A type added here without a case
// there would come out as the placeholder text.
bool has_direct_json_form(duckdb_type type) {
    switch (type) {
    case DUCKDB_TYPE_SQLNULL:
    case DUCKDB_TYPE_BOOLEAN:
    case DUCKDB_TYPE_TINYINT:
    case DUCKDB_TYPE_SMALLINT:
    case DUCKDB_TYPE_INTEGER:
    case DUCKDB_TYPE_BIGINT:
    case DUCKDB_TYPE_UTINYINT:
    case DUCKDB_TYPE_USMALLINT:
    case DUCKDB_TYPE_UINTEGER:
    case DUCKDB_TYPE_UBIGINT:
    case DUCKDB_TYPE_HUGEINT:
    case DUCKDB_TYPE_UHUGEINT:
    case DUCKDB_TYPE_FLOAT:
    case DUCKDB_TYPE_DOUBLE:
    case DUCKDB_TYPE_DECIMAL:
    case DUCKDB_TYPE_TIMESTAMP_S:
    case DUCKDB_TYPE_TIMESTAMP_MS:
    case DUCKDB_TYPE_TIMESTAMP:
    case DUCKDB_TYPE_TIMESTAMP_TZ:
    case DUCKDB_TYPE_TIMESTAMP_NS:
    case DUCKDB_TYPE_DATE:
    case DUCKDB_TYPE_VARCHAR: return true;
    default: return false;
    }
}

// The reader owns the logical type it obtains here and releases it in the destructor. Decimal
// storage and scale are looked up once, since they hold for the whole column.
ColumnReader::ColumnReader(duckdb_result* result, idx_t column) {
    m_type = duckdb_column_logical_type(result, column);
    m_id = duckdb_get_type_id(m_type);
    if (m_id == DUCKDB_TYPE_DECIMAL) {
        m_decimal_storage = duckdb_decimal_internal_type(m_type);
        m_decimal_scale = duckdb_decimal_scale(m_type);
    }
}

// Nulling the source's handle leaves one owner, so the type is destroyed once. The data and
// validity pointers are not carried over; the new reader must be attached before it reads.
ColumnReader::ColumnReader(ColumnReader&& other) noexcept
    : m_type(std::exchange(other.m_type, nullptr)),
      m_id(other.m_id), m_decimal_storage(other.m_decimal_storage), m_decimal_scale(other.m_decimal_scale) {}

ColumnReader::~ColumnReader() {
    if (m_type)
        duckdb_destroy_logical_type(&m_type);
}

// Both pointers are borrowed from the vector and stay usable as long as its chunk does, so each
// new chunk needs a new call. DuckDB gives a null validity mask when no row is null.
void ColumnReader::attach(duckdb_vector vector) {
    m_data = duckdb_vector_get_data(vector);
    m_validity = duckdb_vector_get_validity(vector);
}

nlohmann::ordered_json ColumnReader::read(idx_t row) const {
    // Must come before any cell access, because the data slot of a null row holds no meaningful
    // value.
    if (m_validity && !duckdb_validity_row_is_valid(m_validity, row))
        return nullptr;
    switch (m_id) {
    case DUCKDB_TYPE_SQLNULL: return nullptr;
    case DUCKDB_TYPE_BOOLEAN: return cell<bool>(m_data, row);
    case DUCKDB_TYPE_TINYINT: return cell<int8_t>(m_data, row);
    case DUCKDB_TYPE_SMALLINT: return cell<int16_t>(m_data, row);
    case DUCKDB_TYPE_INTEGER: return cell<int32_t>(m_data, row);
    case DUCKDB_TYPE_UTINYINT: return cell<uint8_t>(m_data, row);
    case DUCKDB_TYPE_USMALLINT: return cell<uint16_t>(m_data, row);
    case DUCKDB_TYPE_UINTEGER: return cell<uint32_t>(m_data, row);
    // 64-bit values can exceed 2^53 − 1, so they take the range-checked path; the narrower
    // integers above cannot and are returned directly.
    case DUCKDB_TYPE_BIGINT: return wide_integer_json(cell<int64_t>(m_data, row));
    case DUCKDB_TYPE_UBIGINT: return unsigned_wide_integer_json(cell<uint64_t>(m_data, row));
    case DUCKDB_TYPE_HUGEINT: {
        auto value = cell<duckdb_hugeint>(m_data, row);
        // The signed upper half carries the sign and the unsigned lower half fills the low 64
        // bits. Upper -1 with all lower bits set gives -1.
        return wide_integer_json((static_cast<__int128>(value.upper) << 64) | value.lower);
    }
    case DUCKDB_TYPE_UHUGEINT: {
        auto value = cell<duckdb_uhugeint>(m_data, row);
        return unsigned_wide_integer_json((static_cast<unsigned __int128>(value.upper) << 64) | value.lower);
    }
    case DUCKDB_TYPE_DOUBLE: return double_json(cell<double>(m_data, row));
    case DUCKDB_TYPE_FLOAT: {
        // The float's shortest decimal text read back as a double: 0.1f stays 0.1.
        char buffer[32];
        auto written = std::to_chars(buffer, buffer + sizeof buffer, cell<float>(m_data, row));
        double value = 0;
        std::from_chars(buffer, written.ptr, value);
        return double_json(value);
    }
    case DUCKDB_TYPE_DECIMAL:
        // DuckDB stores a decimal in the smallest integer that fits its width, so the cell must be
        // read with that type. The default branch is the 128-bit storage.
        switch (m_decimal_storage) {
        case DUCKDB_TYPE_SMALLINT: return decimal_json(cell<int16_t>(m_data, row), m_decimal_scale);
        case DUCKDB_TYPE_INTEGER: return decimal_json(cell<int32_t>(m_data, row), m_decimal_scale);
        case DUCKDB_TYPE_BIGINT: return decimal_json(cell<int64_t>(m_data, row), m_decimal_scale);
        default: {
            auto value = cell<duckdb_hugeint>(m_data, row);
            return decimal_json((static_cast<__int128>(value.upper) << 64) | value.lower, m_decimal_scale);
        }
        }
    case DUCKDB_TYPE_TIMESTAMP_S: return timestamp_text(cell<int64_t>(m_data, row), 1, false);
    case DUCKDB_TYPE_TIMESTAMP_MS: return timestamp_text(cell<int64_t>(m_data, row), 1000, false);
    case DUCKDB_TYPE_TIMESTAMP: return timestamp_text(cell<int64_t>(m_data, row), 1000000, false);
    case DUCKDB_TYPE_TIMESTAMP_TZ: return timestamp_text(cell<int64_t>(m_data, row), 1000000, true);
    case DUCKDB_TYPE_TIMESTAMP_NS: return timestamp_text(cell<int64_t>(m_data, row), 1000000000, false);
    case DUCKDB_TYPE_DATE: return date_text(cell<int32_t>(m_data, row));
    case DUCKDB_TYPE_VARCHAR: {
        // Short strings are stored inside the duckdb_string_t itself, so the data pointer may
        // point into this local; the bytes are copied out before it goes away. The explicit length
        // keeps embedded NUL bytes.
        auto value = cell<duckdb_string_t>(m_data, row);
        return std::string(duckdb_string_t_data(&value), duckdb_string_t_length(value));
    }
    default: return "(valeur non représentable)";
    }
}

// The handle stays the caller's to destroy. Nested types give their bare name, such as LIST
// without its element type, while DECIMAL includes width and scale; an id with no case here
// becomes TYPE_ plus its number.
std::string duckdb_type_name(duckdb_logical_type type) {
    switch (duckdb_get_type_id(type)) {
    case DUCKDB_TYPE_BOOLEAN: return "BOOLEAN";
    case DUCKDB_TYPE_TINYINT: return "TINYINT";
    case DUCKDB_TYPE_SMALLINT: return "SMALLINT";
    case DUCKDB_TYPE_INTEGER: return "INTEGER";
    case DUCKDB_TYPE_BIGINT: return "BIGINT";
    case DUCKDB_TYPE_UTINYINT: return "UTINYINT";
    case DUCKDB_TYPE_USMALLINT: return "USMALLINT";
    case DUCKDB_TYPE_UINTEGER: return "UINTEGER";
    case DUCKDB_TYPE_UBIGINT: return "UBIGINT";
    case DUCKDB_TYPE_FLOAT: return "FLOAT";
    case DUCKDB_TYPE_DOUBLE: return "DOUBLE";
    case DUCKDB_TYPE_TIMESTAMP: return "TIMESTAMP";
    case DUCKDB_TYPE_DATE: return "DATE";
    case DUCKDB_TYPE_TIME: return "TIME";
    case DUCKDB_TYPE_INTERVAL: return "INTERVAL";
    case DUCKDB_TYPE_HUGEINT: return "HUGEINT";
    case DUCKDB_TYPE_VARCHAR: return "VARCHAR";
    case DUCKDB_TYPE_BLOB: return "BLOB";
    case DUCKDB_TYPE_TIMESTAMP_S: return "TIMESTAMP_S";
    case DUCKDB_TYPE_TIMESTAMP_MS: return "TIMESTAMP_MS";
    case DUCKDB_TYPE_TIMESTAMP_NS: return "TIMESTAMP_NS";
    case DUCKDB_TYPE_ENUM: return "ENUM";
    case DUCKDB_TYPE_LIST: return "LIST";
    case DUCKDB_TYPE_STRUCT: return "STRUCT";
    case DUCKDB_TYPE_MAP: return "MAP";
    case DUCKDB_TYPE_UUID: return "UUID";
    case DUCKDB_TYPE_UNION: return "UNION";
    case DUCKDB_TYPE_BIT: return "BIT";
    case DUCKDB_TYPE_UHUGEINT: return "UHUGEINT";
    case DUCKDB_TYPE_ARRAY: return "ARRAY";
    case DUCKDB_TYPE_BIGNUM: return "BIGNUM";
    case DUCKDB_TYPE_TIME_NS: return "TIME_NS";
    case DUCKDB_TYPE_TIME_TZ: return "TIME WITH TIME ZONE";
    case DUCKDB_TYPE_TIMESTAMP_TZ: return "TIMESTAMP WITH TIME ZONE";
    case DUCKDB_TYPE_SQLNULL: return "NULL";
    case DUCKDB_TYPE_DECIMAL: return fmt::format("DECIMAL({},{})", duckdb_decimal_width(type), duckdb_decimal_scale(type));
    default: return fmt::format("TYPE_{}", static_cast<int>(duckdb_get_type_id(type)));
    }
}

} // namespace varelix::bi
