// iCalendar import: each VEVENT of a file becomes a new event under an id derived from its
// UID, or a conflict when that id is taken, or an error entry; only an unreadable file
// fails the whole import.
#pragma once

#include "context/granted_files.h"
#include "core/app_error.h"
#include "db/tenant.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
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

// The largest file an import reads: far above any real calendar, and the whole file is
// held in memory with its parsed form.
inline constexpr uint64_t MAX_ICAL_FILE_BYTES = 134'217'728;

// Told how many of the file's VEVENTs have been dealt with, out of how many; a big file takes
// seconds, and the page shows how far the import has come.
using ImportProgress = std::function<void(uint64_t done, uint64_t total)>;

// Imports every VEVENT of `text`; InvalidInput "invalid iCalendar: …" before anything is
// stored when the text is not iCalendar.
[[nodiscard]] std::expected<IcalImportReport, CommandError> parse_ical_events(db::TenantScopedConn& conn,
                                                                              std::string_view text,
                                                                              ImportProgress const& progress = {});

// Where an import may read: not inside the program's own folders, and only a file the user
// handed to the pages (a null `grants` is a program without its file scope).
struct ImportAccess {
    std::vector<std::filesystem::path> refused_folders;
    std::shared_ptr<GrantedFiles const> grants;
};

// InvalidInput for a path that holds a NUL, is relative, or names anything but an ordinary
// file: a folder, a device or pipe, a kernel pseudo-file (/proc, /sys, /dev), one of the
// program's own files (hard links and links resolved), or a file the user did not grant;
// Internal "fs scope unavailable" without grants. A granted path that cannot be resolved
// passes, for the read to report.
[[nodiscard]] std::expected<void, CommandError> check_input_path(std::filesystem::path const& path,
                                                                 ImportAccess const& access);

// Checks the path, reads the file ("read {}: {}"; InvalidInput past MAX_ICAL_FILE_BYTES or
// when the path turns out not to be an ordinary file as it is opened), checks UTF-8 ("non-UTF8 input: {}") and
// imports it.
[[nodiscard]] std::expected<IcalImportReport, CommandError> import_ical_file(
    db::TenantScopedConn& conn, std::filesystem::path const& path, ImportAccess const& access,
    ImportProgress const& progress = {});

} // namespace varelix::kalora
