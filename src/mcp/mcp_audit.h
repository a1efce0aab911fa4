// The assistant's audit row of one outside tool call: sizes, duration and outcome, never
// the arguments or the answer themselves.
#pragma once

#include "mcp/mcp_bridge.h"

#include <string>
#include <string_view>

namespace varelix {

class TenantContextHolder;

// Letters, digits, ".", "_" and "-" of the trimmed name, at most 64, lower-cased; "chat"
// when nothing is left.
[[nodiscard]] std::string sanitize_task_type(std::string_view name);

// Writes the row for the tenant of the open session; a failure (logged out meanwhile) is
// logged as a warning and changes nothing else.
void record_mcp_call(TenantContextHolder const& holder, McpCallRecord const& call);

} // namespace varelix
