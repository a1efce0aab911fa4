// A text written the way our error messages quote stored values: in double quotes, with
// backslash escapes for quotes, backslashes and control characters, so a corrupt value
// shows exactly what is stored without breaking the message.
#pragma once

#include <string>
#include <string_view>

namespace varelix::db {

[[nodiscard]] std::string debug_quoted(std::string_view text);

} // namespace varelix::db
