// read_file_capped: the shared capped read of an ordinary file, in the backup's words.
#include "backup/capped_read.h"

#include "core/fs_util.h"
#include "core/own_folders.h"

#include <fmt/format.h>

namespace varelix::backup {

namespace {

// Reads a whole file into memory under a cap and turns the shared reader's failure kinds into the
// errors the backup code reports. A wrong file type or excess size becomes invalid input, which
// the user can act on, while metadata and read failures become internal errors carrying the
// reader's own text.
AppError too_large(uint64_t size, uint64_t cap) {
    return AppError::invalid_input(fmt::format(
        "Base trop volumineuse pour le backup v1 ({} bytes, max {}) \u2014 le d\u00e9coupage arrivera avec la tranche 2",
        size, cap));
}

} // namespace

std::expected<std::string, AppError> read_file_capped(std::filesystem::path const& path, uint64_t cap) {
    // Refused before the path reaches the system, whose calls would stop at the NUL.
    if (has_nul(path.native()))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    auto bytes = read_regular_file(path, cap);
    if (bytes)
        return std::move(*bytes);
    switch (bytes.error().kind) {
    case FileReadFailure::Kind::NotRegular:
        return std::unexpected(AppError::invalid_input(not_regular_file_text("path", path)));
    case FileReadFailure::Kind::TooLarge:
        return std::unexpected(too_large(bytes.error().size, cap));
    // Named rather than left to a default, so a compiler that checks switches can point here when
    // a kind is added.
    case FileReadFailure::Kind::Metadata:
    case FileReadFailure::Kind::Read:
        break;
    }
    return std::unexpected(AppError::internal(bytes.error().text));
}

} // namespace varelix::backup
