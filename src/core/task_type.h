// The task type an audit row records: the assistant's own calls and the outside tool calls
// name their task in free text, and both must store it in one short, safe form.
#pragma once

#include <string>
#include <string_view>

namespace varelix {

// Trimmed of white space, only A-Z a-z 0-9 . _ - kept, at most 64 of them, lower-cased;
// "chat" when nothing is left.
[[nodiscard]] std::string sanitize_task_type(std::string_view text);

} // namespace varelix
