// The named sources of a dashboard request (tables sent inline, CSV and Parquet files),
// their names, their loading as tables of the request's session, and the check that
// decides whether a file may be read at all.
#pragma once

#include "bi/bi_error.h"
#include "bi/sandbox.h"

#include <duckdb.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varelix::bi {

struct InlineSource {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<nlohmann::json>> rows;
};

struct FileSource {
    enum class Kind { Csv, Parquet };
    Kind kind;
    std::string name;
    std::string path;
};

using BiSource = std::variant<InlineSource, FileSource>;

[[nodiscard]] std::string const& source_name(BiSource const& source);

// Which files a request may read: those the user granted (the shell's scope), never one
// inside a folder of ours, except those directly in the sample folder.
struct SourceAccessPolicy {
    std::function<bool(std::filesystem::path const&)> scope_allows;
    std::vector<std::filesystem::path> denied_roots;
    std::vector<std::filesystem::path> allowed_roots;
};

// The folder the sample data set is written to: <base>/exemples/analyse.
[[nodiscard]] std::filesystem::path sample_folder(std::filesystem::path const& base);

inline constexpr std::size_t MAX_INLINE_COLUMNS = 1000;
inline constexpr uint64_t MAX_INLINE_CELLS = 2000000;

[[nodiscard]] std::expected<void, BiError> validate_source_name(std::string_view name);
// The canonical path of a file the policy lets this request read, or why not.
[[nodiscard]] std::expected<std::filesystem::path, BiError> authorize_source_file(std::string const& path, bool is_parquet,
                                                                                 SourceAccessPolicy const& policy);
// Creates one table named after the source.
[[nodiscard]] std::expected<void, BiError> load_source(duckdb_connection connection, BiWatchdog const& watchdog,
                                                       BiSource const& source, SourceAccessPolicy const& policy);

[[nodiscard]] std::string quote_sql_identifier(std::string_view text);
// Days since 1970-01-01 of an exact "YYYY-MM-DD" calendar date.
[[nodiscard]] std::optional<int32_t> parse_iso_date(std::string_view text);

} // namespace varelix::bi
