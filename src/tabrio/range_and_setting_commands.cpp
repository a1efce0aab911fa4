// Settings and named-range commands: arguments in, one operation on the blocking pool,
// JSON out.
#include "ipc/command.h"
#include "tabrio/command_support.h"
#include "tabrio/named_ranges.h"
#include "tabrio/settings.h"
#include "tabrio/wire.h"

namespace varelix {

namespace {

using namespace tabrio;

// The owner id argument is `sheetId` or `spreadsheetId`.
std::string_view owner_key(SettingOwner owner) { return owner == SettingOwner::Sheet ? "sheetId" : "spreadsheetId"; }

// Turns settings and named-range commands into store calls. Each handler reads its arguments first
// and replies at once with the first error, so a bad request never starts a job. The values are
// then moved into a lambda handed to tenant_job, which supplies the connection, and the store's
// result is turned into a reply there. The settings handlers are shared by sheets and workbooks,
// with the owner choosing both the argument name and the rows addressed.
Reply get_settings_command(CommandContext& ctx, Args const& args, SettingOwner owner) {
    auto owner_id = args.text(owner_key(owner));
    if (!owner_id)
        return error_reply(owner_id.error());
    return tenant_job(ctx, [owner, owner_id = std::move(*owner_id)](TenantScopedConn& conn) {
        // Both owners use the same JSON mapper, so sheet and workbook settings reach the caller in
        // one shape.
        return reply_with(tabrio_get_settings(conn, owner, owner_id),
                          [](auto const& settings) { return json_array(settings, &sheet_setting_json); });
    });
}

// Arguments are read in the order owner id, key, value, and the first failure ends the command:
// with both key and valueJson missing, the reply is about key.
Reply set_setting_command(CommandContext& ctx, Args const& args, SettingOwner owner) {
    auto owner_id = args.text(owner_key(owner));
    if (!owner_id)
        return error_reply(owner_id.error());
    auto key = args.text("key");
    if (!key)
        return error_reply(key.error());
    auto value_json = args.text("valueJson");
    if (!value_json)
        return error_reply(value_json.error());
    // The captures own their strings, because the job runs on the pool and must not depend on args
    // still being there.
    return tenant_job(ctx, [owner, owner_id = std::move(*owner_id), key = std::move(*key),
                            value_json = std::move(*value_json)](TenantScopedConn& conn) {
        // The value is passed on as the text received; it is not parsed at this level, so any
        // check of it is up to the store.
        return reply_of(tabrio_set_setting(conn, owner, owner_id, key, value_json));
    });
}

// Needs only the owner id and the key; whether deleting an absent key is an error is decided by
// the store's result, which is passed on as it is.
Reply delete_setting_command(CommandContext& ctx, Args const& args, SettingOwner owner) {
    auto owner_id = args.text(owner_key(owner));
    if (!owner_id)
        return error_reply(owner_id.error());
    auto key = args.text("key");
    if (!key)
        return error_reply(key.error());
    return tenant_job(ctx, [owner, owner_id = std::move(*owner_id), key = std::move(*key)](TenantScopedConn& conn) {
        return reply_of(tabrio_delete_setting(conn, owner, owner_id, key));
    });
}

} // namespace

// The sheet commands differ from the workbook ones below only in the owner passed, so a change to
// argument handling belongs in the shared handlers and affects both.
Reply cmd_tabrio_get_sheet_settings(CommandContext& ctx, Args const& args) {
    return get_settings_command(ctx, args, SettingOwner::Sheet);
}

Reply cmd_tabrio_set_sheet_setting(CommandContext& ctx, Args const& args) {
    return set_setting_command(ctx, args, SettingOwner::Sheet);
}

Reply cmd_tabrio_delete_sheet_setting(CommandContext& ctx, Args const& args) {
    return delete_setting_command(ctx, args, SettingOwner::Sheet);
}

Reply cmd_tabrio_get_spreadsheet_settings(CommandContext& ctx, Args const& args) {
    return get_settings_command(ctx, args, SettingOwner::Spreadsheet);
}

Reply cmd_tabrio_set_spreadsheet_setting(CommandContext& ctx, Args const& args) {
    return set_setting_command(ctx, args, SettingOwner::Spreadsheet);
}

Reply cmd_tabrio_delete_spreadsheet_setting(CommandContext& ctx, Args const& args) {
    return delete_setting_command(ctx, args, SettingOwner::Spreadsheet);
}

// The whole record arrives under one argument, "input". Only its reading is checked here; the
// rules on name, reference and owner are applied by the store inside the job.
Reply cmd_tabrio_create_named_range(CommandContext& ctx, Args const& args) {
    auto input = read_named_range_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // The reply carries the stored record, including the generated id and the trimmed name, so the
    // caller need not list the ranges again.
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_with(tabrio_create_named_range(conn, input), named_range_json);
    });
}

// An unknown workbook id gives an empty array, whereas an empty id is refused by the store.
Reply cmd_tabrio_list_named_ranges(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id)](TenantScopedConn& conn) {
        return reply_with(tabrio_list_named_ranges(conn, spreadsheet_id),
                          [](auto const& ranges) { return json_array(ranges, &named_range_json); });
    });
}

Reply cmd_tabrio_update_named_range(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // The patch keeps absent fields apart from sent ones, and the store relies on that to decide
    // which stored values survive.
    auto patch = read_named_range_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_with(tabrio_update_named_range(conn, id, patch), named_range_json);
    });
}

Reply cmd_tabrio_delete_named_range(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        // There is no record to return, so success carries no data and an unknown id comes back as
        // the store's NotFound.
        return reply_of(tabrio_delete_named_range(conn, id));
    });
}

// The name goes to the store exactly as received, without trimming, so " Total" does not find
// "Total".
Reply cmd_tabrio_resolve_named_range(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), name = std::move(*name)](
                               TenantScopedConn& conn) {
        // The mapper takes a plain string, so it covers only a name that was found; the empty
        // result is left to reply_with.
        return reply_with(tabrio_resolve_named_range(conn, spreadsheet_id, name),
                          [](std::string const& range_ref) { return nlohmann::ordered_json(range_ref); });
    });
}

} // namespace varelix
