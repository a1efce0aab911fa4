// The assistant's audit row of one outside tool call: sizes, duration and outcome, never
// the arguments or the answer themselves.
#pragma once

#include "core/task_type.h"
#include "mcp/mcp_bridge.h"

#include <string>
#include <string_view>

namespace varelix {

class TenantContextHolder;


// Writes the row for the tenant of the open session; a failure (logged out meanwhile) is
// logged as a warning and changes nothing else.
void record_mcp_call(TenantContextHolder const& holder, McpCallRecord const& call);

} // namespace varelix
