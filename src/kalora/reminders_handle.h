// Managed state holding the handle of the reminders task.
#pragma once

namespace varelix {

struct RemindersHandle {};

} // namespace varelix
