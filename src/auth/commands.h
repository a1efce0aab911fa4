// The nine account commands the front end calls (routed through the command table).
#pragma once

#include "ipc/command.h"

namespace varelix {

Reply cmd_auth_is_first_launch(CommandContext& ctx, Args const& args);
Reply cmd_auth_is_authenticated(CommandContext& ctx, Args const& args);
Reply cmd_auth_create_user(CommandContext& ctx, Args const& args);
Reply cmd_auth_login(CommandContext& ctx, Args const& args);
Reply cmd_auth_restore_with_recovery(CommandContext& ctx, Args const& args);
Reply cmd_auth_get_profile(CommandContext& ctx, Args const& args);
Reply cmd_auth_update_profile(CommandContext& ctx, Args const& args);
Reply cmd_auth_change_password(CommandContext& ctx, Args const& args);
Reply cmd_auth_logout(CommandContext& ctx, Args const& args);

} // namespace varelix
