// Managed state of the local MCP server (none running at start).
#pragma once

namespace varelix {

struct McpState {};

} // namespace varelix
