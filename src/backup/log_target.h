// The log target of every backup message.
#pragma once

#include <string_view>

namespace varelix::backup {

inline constexpr std::string_view BACKUP_LOG_TARGET = "backup";

} // namespace varelix::backup
