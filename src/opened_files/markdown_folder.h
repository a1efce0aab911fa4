// The Markdown files of a folder the user chose, read for an import: only what lies below
// that folder, never through a link, each file through the path guard, within bounds on the
// size of a file, the number of files and the bytes held at once. What is left out is named
// with its reason, so the page can tell the user.
#pragma once

#include "context/storage_state.h"
#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace varelix {

struct MarkdownFolderLimits {
    uint64_t file_bytes = 5'242'880;  // a note's Markdown holds no more
    std::size_t files = 1000;         // files read
    uint64_t total_bytes = 64ull << 20; // bytes read, all files together
    std::size_t entries = 20'000;     // entries looked at, folders included
    int depth = 8;                    // folders below the chosen one
};

struct MarkdownFile {
    std::string path; // relative to the chosen folder, "/" between folders
    std::string text; // valid UTF-8
};

// Why a file was left out: NotMarkdown (another extension), TooLarge (over the file bound),
// Unreadable (a read failure or text that is not UTF-8), Link (a symbolic link, never
// followed), Refused (the path guard's own folders and sensitive places), Limit (past the
// bounds on files, bytes or entries; the walk stops there).
struct SkippedFile {
    enum class Reason { NotMarkdown, TooLarge, Unreadable, Link, Refused, Limit };
    std::string path;
    Reason reason;
};

struct MarkdownFolder {
    std::vector<MarkdownFile> files; // in path order
    std::vector<SkippedFile> skipped;
};

[[nodiscard]] char const* skip_reason_name(SkippedFile::Reason reason);

// Hidden entries (a name that starts with a dot: version-control and editor folders) are
// passed over without a word. Errors: the folder is empty, missing, not a folder, or lies
// in one of the program's own folders or a sensitive place.
[[nodiscard]] std::expected<MarkdownFolder, AppError> read_markdown_folder(std::string const& folder,
                                                                           StorageState const& storage,
                                                                           MarkdownFolderLimits const& limits = {});

} // namespace varelix
