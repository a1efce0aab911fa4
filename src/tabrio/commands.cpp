// Workbook and sheet commands: arguments in, one operation on the blocking pool, JSON out.
// The two create commands go through the idempotence memo with their requestId.
#include "idempotence/memo.h"
#include "ipc/command.h"
#include "tabrio/command_support.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/wire.h"

namespace varelix {

namespace {

using namespace tabrio;

std::optional<std::string_view> memo_key(std::optional<std::string> const& request_id) {
    if (!request_id)
        return std::nullopt;
    return std::string_view(*request_id);
}

} // namespace

Reply cmd_tabrio_create_spreadsheet(CommandContext& ctx, Args const& args) {
    auto input = read_spreadsheet_input(args, "input");
    if (!input)
        return error_reply(input.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return tenant_job(ctx, [input = std::move(*input), request_id = std::move(*request_id)](TenantScopedConn& conn) {
        return reply_with(idempotence::run_idempotent("cmd_tabrio_create_spreadsheet", memo_key(request_id),
                                                      [&] { return tabrio_create_spreadsheet(conn, input); }),
                          spreadsheet_json);
    });
}

Reply cmd_tabrio_list_spreadsheets(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) {
        return reply_with(tabrio_list_spreadsheets(conn),
                          [](auto const& list) { return json_array(list, &spreadsheet_json); });
    });
}

Reply cmd_tabrio_get_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_with(tabrio_get_spreadsheet(conn, id), spreadsheet_with_sheets_json);
    });
}

Reply cmd_tabrio_update_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_spreadsheet_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_with(tabrio_update_spreadsheet(conn, id, patch), spreadsheet_json);
    });
}

Reply cmd_tabrio_delete_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        return reply_of(tabrio_delete_spreadsheet(conn, id));
    });
}

Reply cmd_tabrio_create_sheet(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    auto order_index = args.optional_int64("orderIndex");
    if (!order_index)
        return error_reply(order_index.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), name = std::move(*name),
                            order_index = *order_index, request_id = std::move(*request_id)](TenantScopedConn& conn) {
        return reply_with(
            idempotence::run_idempotent("cmd_tabrio_create_sheet", memo_key(request_id),
                                        [&] { return tabrio_create_sheet(conn, spreadsheet_id, name, order_index); }),
            sheet_json);
    });
}

Reply cmd_tabrio_list_sheets(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id)](TenantScopedConn& conn) {
        return reply_with(tabrio_list_sheets(conn, spreadsheet_id),
                          [](auto const& list) { return json_array(list, &sheet_json); });
    });
}

Reply cmd_tabrio_rename_sheet(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto new_name = args.text("newName");
    if (!new_name)
        return error_reply(new_name.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), new_name = std::move(*new_name)](TenantScopedConn& conn) {
        return reply_with(tabrio_rename_sheet(conn, sheet_id, new_name), sheet_json);
    });
}

Reply cmd_tabrio_delete_sheet(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id)](TenantScopedConn& conn) {
        return reply_of(tabrio_delete_sheet(conn, sheet_id));
    });
}

Reply cmd_tabrio_reorder_sheets(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto ordered = args.text_list("orderedSheetIds");
    if (!ordered)
        return error_reply(ordered.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), ordered = std::move(*ordered)](
                               TenantScopedConn& conn) {
        return reply_of(tabrio_reorder_sheets(conn, spreadsheet_id, ordered));
    });
}

Reply cmd_tabrio_set_sheet_color(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto color_id = args.optional_int64("colorId");
    if (!color_id)
        return error_reply(color_id.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), color_id = *color_id](TenantScopedConn& conn) {
        return reply_with(tabrio_set_sheet_color(conn, sheet_id, color_id), sheet_json);
    });
}

Reply cmd_tabrio_set_sheet_color_hex(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto color_hex = args.optional_text("colorHex");
    if (!color_hex)
        return error_reply(color_hex.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), color_hex = std::move(*color_hex)](TenantScopedConn& conn) {
        return reply_with(tabrio_set_sheet_color_hex(conn, sheet_id, color_hex), sheet_json);
    });
}

Reply cmd_tabrio_set_active_sheet(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id), sheet_id = std::move(*sheet_id)](
                               TenantScopedConn& conn) {
        return reply_of(tabrio_set_active_sheet(conn, spreadsheet_id, sheet_id));
    });
}

Reply cmd_tabrio_set_sheet_dimensions(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto row_count = args.int64("rowCount");
    if (!row_count)
        return error_reply(row_count.error());
    auto col_count = args.int64("colCount");
    if (!col_count)
        return error_reply(col_count.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), rows = *row_count, cols = *col_count](
                               TenantScopedConn& conn) {
        return reply_with(tabrio_set_sheet_dimensions(conn, sheet_id, rows, cols), sheet_json);
    });
}

} // namespace varelix
