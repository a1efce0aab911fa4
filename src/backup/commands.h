// The four backup commands the front end calls (routed through the command table).
#pragma once

#include "ipc/command.h"

namespace varelix {

Reply cmd_backup_create(CommandContext& ctx, Args const& args);
Reply cmd_backup_auto(CommandContext& ctx, Args const& args);
Reply cmd_backup_inspect(CommandContext& ctx, Args const& args);
Reply cmd_backup_restore(CommandContext& ctx, Args const& args);

} // namespace varelix
