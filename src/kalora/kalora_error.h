// The display form of a calendar error, used where an error becomes text inside a report
// or a log record (the import's per-event messages, the reminders' warnings).
#pragma once

#include "core/app_error.h"

#include <string>

namespace varelix::kalora {

// "Session required", "Database error: …", "Invalid input: …", "Event not found: …",
// "Internal error: …".
[[nodiscard]] std::string display(CommandError const& error);

} // namespace varelix::kalora
