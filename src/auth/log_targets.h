// Log targets of the account module, named after the writer's module path.
#pragma once

#include <string_view>

namespace varelix {

inline constexpr std::string_view auth_commands_target = "varelix_desktop_lib::auth::commands";
inline constexpr std::string_view auth_operations_target = "varelix_desktop_lib::auth::operations";

} // namespace varelix
