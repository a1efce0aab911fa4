// The plain text of a PDF file, for the explorer's text dialog. The extractor runs in a
// child process with a time limit: a crafted file can neither crash the program nor hold a
// worker for ever.
#pragma once

#include "foldane/foldane_error.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::foldane {

inline constexpr int64_t MAX_PDF_FILE_BYTES = 52'428'800;
inline constexpr size_t MAX_PDF_TEXT_BYTES = 5'242'880;
inline constexpr std::chrono::milliseconds PDF_TEXT_TIME_LIMIT{30'000};

// The text, cut to MAX_PDF_TEXT_BYTES on a character boundary and trimmed; "" when the
// extractor can't read the file (not a PDF, damaged, encrypted) or stops abnormally.
// Refused: an empty path, anything but an ordinary file, a file that can't be read or holds
// more than MAX_PDF_FILE_BYTES,
// and an extraction still running when the time limit passes.
[[nodiscard]] std::expected<std::string, FoldaneError> extract_pdf_text(
    std::string_view path, std::chrono::milliseconds time_limit = PDF_TEXT_TIME_LIMIT);

// The longest prefix of at most `max_bytes` that ends on a character boundary.
[[nodiscard]] std::string_view cut_on_character(std::string_view text, size_t max_bytes);

} // namespace varelix::foldane
