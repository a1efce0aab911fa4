// The stored-text check of the column reader.
#include "db/read_columns.h"

#include "core/unicode_text.h"
#include "db/connection.h"
#include "logfile/log.h"

#include <fmt/format.h>

#include <utility>

namespace varelix::db {

// Passes valid UTF-8 silently; otherwise logs and returns one error naming the column's index and
// name, without the stored bytes.
std::expected<void, AppError> check_stored_text(Row const& row, size_t index, std::string const& text) {
    if (is_valid_utf8(text))
        return {};
    auto error = AppError::db(fmt::format("Invalid UTF-8 text at index: {}, name: {}", index, row.column_name(index)));
    // Logged first, since the return moves the error away.
    log::error(db_target, "{}", error.message);
    return std::unexpected(std::move(error));
}

} // namespace varelix::db
