// iCalendar export: the live events of the session, all or those of a window, written to a
// file the user chose, each event once (a series as its rule and exclusions).
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "kalora/event.h"
#include "kalora/occurrences.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varelix::kalora {

struct IcalExportReport {
    uint64_t count_exported = 0; // events written
    uint64_t file_size_bytes = 0;
    std::string file_path;
};

// The whole calendar text with CR LF lines folded at 75 octets; `stamp_ms` is DTSTAMP.
// InvalidInput when a stored time or exclusion list cannot be written.
[[nodiscard]] std::expected<std::string, CommandError> ical_text(std::vector<Event> const& events, int64_t stamp_ms);

// Lists, writes beside the destination under a temporary name and renames it into place.
// A destination that is relative, holds a NUL, lies inside one of `refused_folders` (the
// program's own; hard links and links resolved) or exists as anything but a regular file
// is InvalidInput and nothing is written; a write failure is Internal "write {}: {}" and leaves any existing
// file as it was.
[[nodiscard]] std::expected<IcalExportReport, CommandError> export_ical_file(
    db::TenantScopedConn& conn, std::optional<EventRange> const& range, std::string const& output_path,
    std::vector<std::filesystem::path> const& refused_folders);

} // namespace varelix::kalora
