// The cmd_app_ family: folders, update mode, printing, outside links and the quit gate.
// Every failure here is a plain JSON string, as the front end expects for this family.
#include "context/storage_state.h"
#include "core/unicode_text.h"
#include "ipc/command.h"
#include "lib/external_link.h"
#include "lib/portable_mode.h"
#include "lib/quit_handshake.h"
#include "plugins/fs_scope.h"

namespace varelix {

namespace {

// A record field of `link`: present and a string, or the reader's reason.
std::expected<std::string, ArgError> link_text_field(Args const& args, nlohmann::json const& link,
                                                     std::string_view field) {
    auto found = link.find(std::string(field));
    // An absent member and a null one fail differently: null is found, so it passes this test and
    // is refused as a wrong type below.
    if (found == link.end())
        return std::unexpected(args.invalid("link", "missing field `" + std::string(field) + "`"));
    if (!found->is_string())
        return std::unexpected(args.invalid_type("link", *found, "a string"));
    return found->get<std::string>();
}

// `link` is tagged by its member "kind": "mail" {subject, body} or "site" {path}.
std::expected<ExternalLink, ArgError> read_external_link(Args const& args) {
    auto value = args.value("link");
    if (!value)
        return std::unexpected(value.error());
    auto const& link = *value;
    if (!link.is_object())
        return std::unexpected(args.invalid_type("link", link, "internally tagged enum ExternalLink"));
    auto kind = link.find("kind");
    if (kind == link.end())
        return std::unexpected(args.invalid("link", "missing field `kind`"));
    if (!kind->is_string())
        return std::unexpected(args.invalid_type("link", *kind, "variant identifier"));
    auto tag = kind->get<std::string>();
    // The tag is matched exactly, so "Mail" falls through to the unknown-variant error. Members
    // are read in a fixed order and the first bad one ends the reading: a mail lacking both texts
    // reports only `subject`. Members the variant does not use are ignored.
    if (tag == "mail") {
        auto subject = link_text_field(args, link, "subject");
        if (!subject)
            return std::unexpected(subject.error());
        auto body = link_text_field(args, link, "body");
        if (!body)
            return std::unexpected(body.error());
        return MailLink{std::move(*subject), std::move(*body)};
    }
    if (tag == "site") {
        auto path = link_text_field(args, link, "path");
        if (!path)
            return std::unexpected(path.error());
        return SiteLink{std::move(*path)};
    }
    return std::unexpected(args.invalid("link", "unknown variant `" + tag + "`, expected `mail` or `site`"));
}

} // namespace

// The reply carries no path when portable mode is off. The double dereference goes through the
// lookup's result, then the state it found. Linux paths are raw bytes while JSON text is UTF-8,
// hence the utf8_lossy pass.
Reply cmd_app_portable_dir(CommandContext& ctx, Args const&) {
    auto mode = ctx.state<PortableMode>("mode");
    if (!mode)
        return error_reply(mode.error());
    if (!(*mode)->folder)
        return ok_reply();
    return ok_reply(utf8_lossy((*mode)->folder->string()));
}

// Only composes the path; whether the folder exists is not looked at.
Reply cmd_app_log_dir(CommandContext& ctx, Args const&) {
    auto storage = ctx.state<StorageState>("storage");
    if (!storage)
        return error_reply(storage.error());
    return ok_reply(utf8_lossy(((*storage)->app_dir / "journaux").string()));
}

Reply cmd_app_update_mode(CommandContext& ctx, Args const&) {
    auto mode = ctx.state<PortableMode>("mode");
    if (!mode)
        return error_reply(mode.error());
    return ok_reply((*mode)->folder ? "portable" : "auto");
}

// With `pdfPath` (a file the user named in the save dialog), the page is printed into that
// PDF without a dialog; without it, the print dialog opens.
Reply cmd_app_print(CommandContext& ctx, Args const& args) {
    auto pdf = args.optional_text("pdfPath");
    if (!pdf)
        return error_reply(pdf.error());
    // Two layers: the outer result says whether the argument could be read, the inner optional
    // whether it was given. Once a path is given, a failure returns an error instead of falling
    // back to the dialog.
    if (*pdf) {
        auto scope = plugins::ensure_fs_scope(ctx.app());
        if (!scope)
            return error_text_reply("impression en PDF impossible : pas de portée de fichiers");
        auto checked = scope->check(std::filesystem::path(**pdf));
        if (!checked)
            return error_text_reply(checked.error().text());
        // The path written is the one the scope check returned, not the raw argument, so what was
        // checked is what gets used.
        auto written = ctx.app().shell->print_window_to_pdf(ctx.window_label(), *checked);
        if (!written)
            return error_text_reply(written.error());
        return ok_reply();
    }
    auto printed = ctx.app().shell->print_window(ctx.window_label());
    if (!printed)
        return error_text_reply(printed.error());
    return ok_reply();
}

Reply cmd_app_open_external(CommandContext& ctx, Args const& args) {
    auto link = read_external_link(args);
    if (!link)
        return error_reply(link.error());
    // Only a site link can fail here, since mail_link returns a plain string.
    auto url = external_link_url(*link);
    if (!url)
        return error_text_reply(url.error());
    auto opened = ctx.app().shell->open_with_system(*url);
    if (!opened)
        return error_text_reply("ouverture impossible : " + opened.error());
    return ok_reply();
}

// Sets the flag that quit_waiter polls every 20 ms, so the exit follows from that thread and not
// from inside this command. A call made while no quit is under way has no lasting effect, since
// request_quit clears the gate before it sends its event.
Reply cmd_app_ready_to_quit(CommandContext& ctx, Args const&) {
    auto gate = ctx.state<QuitGate>("gate");
    if (!gate)
        return error_reply(gate.error());
    mark_ready_to_quit(**gate);
    return ok_reply();
}

} // namespace varelix
