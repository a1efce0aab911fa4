// Small file helpers shared by every module: whole-file reads, folder flushes and path
// containment. Durable writes live in atomic_write.h.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix {

// The system's error text on failure.
[[nodiscard]] std::expected<std::string, std::string> read_file_text(std::filesystem::path const& path);

// Why a path named from outside was not read. Metadata: its status could not be read (it
// is missing, a folder on the way is closed); NotRegular: a folder, a device, a pipe, a
// socket (or a link to one), never opened in a way that could wait; TooLarge: more bytes
// than the cap, as reported or as actually read; Read: the open or the read failed.
// `text` holds the system's words for Metadata and Read.
struct FileReadFailure {
    enum class Kind { Metadata, NotRegular, TooLarge, Read };
    Kind kind = Kind::Read;
    std::string text;
    int error = 0;     // Metadata and Read: the errno
    uint64_t size = 0; // TooLarge: the size reported or the bytes seen, above the cap
};

// The text callers show for a path that is not a regular file, one shape for every module:
// "{what} is not a regular file: {path}".
[[nodiscard]] std::string not_regular_file_text(std::string_view what, std::filesystem::path const& path);

// The one way a path named by a page, a file or a peer is read: opened without blocking
// (a FIFO without a writer answers at once), the descriptor's own status checked (a link
// swapped for a device between two looks changes nothing), and no more than `cap` bytes
// held. Links are followed.
[[nodiscard]] std::expected<std::string, FileReadFailure> read_regular_file(std::filesystem::path const& path,
                                                                          uint64_t cap);

// The same checks without the read, for commands that hand the path on (a grant, a reader
// of another library): the path opens as a regular file now.
[[nodiscard]] std::expected<void, FileReadFailure> check_regular_file(std::filesystem::path const& path);

// fsync of a folder, so that a rename inside it survives a power cut.
[[nodiscard]] std::expected<void, std::string> sync_folder(std::filesystem::path const& folder);

// `file` is `folder` itself or lies below it, whole components compared as written (/a/bc
// is not inside /a/b; nothing is resolved, so callers resolve links first). An empty
// folder contains nothing.
[[nodiscard]] bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder);

} // namespace varelix
