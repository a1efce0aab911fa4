// The six storage commands: where the data lives, pointing the next start elsewhere,
// diagnostics, clean-up of leftovers in the default folder, and the relocation. The
// commands that change where the data lives end the application with exit code 0; the
// running program never changes its StorageState.
#pragma once

namespace varelix {

class Args;
class CommandContext;
class Reply;

Reply cmd_storage_get_info(CommandContext& ctx, Args const& args);
Reply cmd_storage_set_pointer(CommandContext& ctx, Args const& args);
Reply cmd_storage_reset_pointer_to_default(CommandContext& ctx, Args const& args);
Reply cmd_storage_get_diagnostics(CommandContext& ctx, Args const& args);
Reply cmd_storage_cleanup_residuals(CommandContext& ctx, Args const& args);
Reply cmd_storage_relocate(CommandContext& ctx, Args const& args);

} // namespace varelix
