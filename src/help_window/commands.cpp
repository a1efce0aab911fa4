// cmd_help_open: the help window on a checked page; failures are plain JSON strings.
#include "help_window/help_page.h"
#include "ipc/command.h"

namespace varelix {

Reply cmd_help_open(CommandContext& ctx, Args const& args) {
    auto page = args.optional_text("page");
    if (!page)
        return error_reply(page.error());
    auto anchor = args.optional_text("anchor");
    if (!anchor)
        return error_reply(anchor.error());
    auto page_path = help_page_path(*page);
    if (!page_path)
        return error_text_reply(page_path.error());
    auto opened = ctx.app().shell->open_help_window(*page_path, help_anchor(*anchor));
    if (!opened)
        return error_text_reply(opened.error());
    return ok_reply();
}

} // namespace varelix
