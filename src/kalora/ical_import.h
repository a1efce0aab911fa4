// iCalendar import: each VEVENT of a file becomes a new event under an id derived from its
// UID, or a conflict when that id is taken, or an error entry; only an unreadable file
// fails the whole import.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::kalora {

struct ImportConflict {
    std::string uid; // the derived event id
    std::string existing_title;
    std::string incoming_title;
};

struct ImportErrorEntry {
    std::optional<std::string> uid;
    std::optional<std::string> summary;
    std::string message; // display form of the error
};

struct IcalImportReport {
    uint64_t count_imported = 0;
    std::vector<ImportConflict> conflicts;
    std::vector<ImportErrorEntry> errors;
};

// 32 lower-case hex digits: a UUID's own digits, else "00000000" and 12 bytes of BLAKE3.
[[nodiscard]] std::string derive_event_id(std::string_view uid);

// Minutes before the start of a "-P…" TRIGGER; nothing for any other form.
[[nodiscard]] std::optional<int64_t> parse_valarm_trigger(std::string_view value);

// Told how many of the file's VEVENTs have been dealt with, out of how many; a big file takes
// seconds, and the page shows how far the import has come.
using ImportProgress = std::function<void(uint64_t done, uint64_t total)>;

// Imports every VEVENT of `text`; InvalidInput "invalid iCalendar: …" before anything is
// stored when the text is not iCalendar.
[[nodiscard]] std::expected<IcalImportReport, CommandError> parse_ical_events(db::TenantScopedConn& conn,
                                                                              std::string_view text,
                                                                              ImportProgress const& progress = {});

// InvalidInput for a path that holds a NUL, is relative, or names anything but an ordinary
// file: a folder, a device or pipe, a kernel pseudo-file (/proc, /sys, /dev), or one of the
// program's own files in `refused_folders` (hard links and links resolved). A path that
// cannot be resolved passes, for the read to report.
[[nodiscard]] std::expected<void, CommandError> check_input_path(std::filesystem::path const& path,
                                                                 std::vector<std::filesystem::path> const& refused_folders);

// Checks the path, reads the file ("read {}: {}"), checks UTF-8 ("non-UTF8 input: {}") and
// imports it.
[[nodiscard]] std::expected<IcalImportReport, CommandError> import_ical_file(
    db::TenantScopedConn& conn, std::filesystem::path const& path,
    std::vector<std::filesystem::path> const& refused_folders, ImportProgress const& progress = {});

} // namespace varelix::kalora
