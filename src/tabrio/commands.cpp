// The spreadsheet store's commands: arguments in, one operation on the blocking pool, JSON
// out; no SQL and no rules here. The two create commands remember their reply under their
// requestId.
#include "ipc/command.h"
#include "ipc/tenant_job.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cells.h"
#include "tabrio/duplicate.h"
#include "tabrio/named_ranges.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/structural_change.h"
#include "tabrio/wire.h"

namespace varelix {

using namespace tabrio;

// Arguments are read here, before a job is started, and the first bad one ends the command with
// its own error. A call with both a malformed input and no valid session therefore answers the
// argument error, because the tenant is looked at only once the job helper is called.
Reply cmd_tabrio_create_spreadsheet(CommandContext& ctx, Args const& args) {
    auto input = read_spreadsheet_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // Two layers come back: the outer one fails when the argument can't be read, the inner
    // optional is empty when it was not given. Only the outer is tested here, so a call without
    // requestId goes on, and the job helper receives the inner optional.
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // In a capture such as input = std::move(*input), the right-hand name is the checked outer
    // result and the left-hand one a plain value owned by the job. The body needs no second check,
    // and nothing in it refers to args or to this frame.
    return memoised_tenant_job(ctx, std::move(*request_id), [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(tabrio_create_spreadsheet(conn, input), spreadsheet_json);
    });
}

Reply cmd_tabrio_list_spreadsheets(CommandContext& ctx, Args const&) {
    return tenant_job(ctx, [](TenantScopedConn& conn) {
        // json_array applies the writer to each element, so a listing passes the address of the
        // same function that writes a single spreadsheet in the create, update and duplicate
        // replies. A change to spreadsheet_json shows in all of them.
        return reply_of(tabrio_list_spreadsheets(conn),
                        [](auto const& list) { return json_array(list, &spreadsheet_json); });
    });
}

Reply cmd_tabrio_get_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
        // This reply uses its own writer, which takes what the store returns for one workbook. A
        // field added to spreadsheet_json for the other commands should be checked here too, as
        // the two writers are chosen separately.
        return reply_of(tabrio_get_spreadsheet(conn, id), spreadsheet_with_sheets_json);
    });
}

Reply cmd_tabrio_update_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    // The id is read before the patch, so a call in which both are bad reports the id. The patch
    // travels as its own type rather than as a full spreadsheet input, and goes to the store as it
    // was read.
    auto patch = read_spreadsheet_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(tabrio_update_spreadsheet(conn, id, patch), spreadsheet_json);
    });
}

Reply cmd_tabrio_delete_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(
        ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(tabrio_delete_spreadsheet(conn, id)); });
}

Reply cmd_tabrio_duplicate_spreadsheet(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    auto request_id = args.optional_text("requestId");
    if (!request_id)
        return error_reply(request_id.error());
    // Duplicating also goes through the memoised helper with the caller's requestId, as creating
    // does, since running it again would make another copy. The id and name are moved into the
    // job, so the outer results must not be read after this statement.
    return memoised_tenant_job(ctx, std::move(*request_id),
                               [id = std::move(*id), name = std::move(*name)](TenantScopedConn& conn) {
                                   return reply_of(tabrio_duplicate_spreadsheet(conn, id, name), spreadsheet_json);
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
    // The two texts are moved, while order_index is copied out of its outer result and is still an
    // optional inside the job. A missing orderIndex is thus passed to the store as empty rather
    // than turned into 0 here, which would look like an explicit first position.
    return memoised_tenant_job(ctx, std::move(*request_id),
                               [spreadsheet_id = std::move(*spreadsheet_id), name = std::move(*name),
                                order_index = *order_index](TenantScopedConn& conn) {
                                   // The workbook id and the sheet name are both text, so
                                   // exchanging them would still compile. Keep the order of the
                                   // store's parameters when editing this call.
                                   return reply_of(tabrio_create_sheet(conn, spreadsheet_id, name, order_index),
                                                   sheet_json);
                               });
}

Reply cmd_tabrio_list_sheets(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id)](TenantScopedConn& conn) {
        return reply_of(tabrio_list_sheets(conn, spreadsheet_id),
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
        return reply_of(tabrio_rename_sheet(conn, sheet_id, new_name), sheet_json);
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
    // The order of the ids is the content of this request: the list is moved into the job and
    // handed over in the order received. Sorting it or removing repeats on the way would change
    // what the caller asked for.
    auto ordered = args.text_list("orderedSheetIds");
    if (!ordered)
        return error_reply(ordered.error());
    return tenant_job(
        ctx, [spreadsheet_id = std::move(*spreadsheet_id), ordered = std::move(*ordered)](TenantScopedConn& conn) {
            return reply_of(tabrio_reorder_sheets(conn, spreadsheet_id, ordered));
        });
}

Reply cmd_tabrio_set_sheet_color(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    // An absent colorId is not an error here; it reaches the store as an empty optional. A value
    // that can't be read as an integer does stop the command, so the two cases must stay apart.
    auto color_id = args.optional_int64("colorId");
    if (!color_id)
        return error_reply(color_id.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), color_id = *color_id](TenantScopedConn& conn) {
        return reply_of(tabrio_set_sheet_color(conn, sheet_id, color_id), sheet_json);
    });
}

// The hex form has its own argument and its own store operation, separate from the numeric
// colorId. The text is not checked for its format here, so any such rule belongs to the store's
// side.
Reply cmd_tabrio_set_sheet_color_hex(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto color_hex = args.optional_text("colorHex");
    if (!color_hex)
        return error_reply(color_hex.error());
    return tenant_job(ctx,
                      [sheet_id = std::move(*sheet_id), color_hex = std::move(*color_hex)](TenantScopedConn& conn) {
                          return reply_of(tabrio_set_sheet_color_hex(conn, sheet_id, color_hex), sheet_json);
                      });
}

Reply cmd_tabrio_set_active_sheet(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    return tenant_job(
        ctx, [spreadsheet_id = std::move(*spreadsheet_id), sheet_id = std::move(*sheet_id)](TenantScopedConn& conn) {
            // Both ids are text and the workbook comes first, so a swap would compile unnoticed.
            // The reply is built without a writer, unlike the other sheet commands that answer the
            // changed sheet through sheet_json.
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
    // The counts are copied under shorter names and passed as rows, then columns. Both are 64-bit
    // integers, so the compiler can't catch an exchange, and no lower or upper limit is applied to
    // them here.
    return tenant_job(ctx,
                      [sheet_id = std::move(*sheet_id), rows = *row_count, cols = *col_count](TenantScopedConn& conn) {
                          return reply_of(tabrio_set_sheet_dimensions(conn, sheet_id, rows, cols), sheet_json);
                      });
}

namespace {

// The two listings of a sheet, whole or within `range`, contents and formatting: reads
// `sheetId` and the optional `range`, then answers `list(conn, sheet_id, range)`.
template <typename List>
Reply range_listing(CommandContext& ctx, Args const& args, List list) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    // A range that was given but can't be read is an error, whereas one left out yields an empty
    // optional and lists the whole sheet. Treating a failed read as absent would quietly turn a
    // small request into a full listing.
    auto range = read_optional_cell_range(args, "range");
    if (!range)
        return error_reply(range.error());
    // The job holds its own copies of the range and of the list callable, because both are used
    // only when the work runs. A callable passed in must therefore be copyable, and should capture
    // by value, as the listing flag of the cell command does.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), range = *range, list](TenantScopedConn& conn) {
        return list(conn, sheet_id, range);
    });
}

} // namespace

Reply cmd_tabrio_set_cell(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto input = read_cell_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), input = std::move(*input)](TenantScopedConn& conn) {
        // The store may succeed without a cell: a blank value deletes, and then there is no record
        // for cell_json to write. Callers must expect a success that carries no cell.
        return reply_of(tabrio_set_cell(conn, sheet_id, input), cell_json);
    });
}

Reply cmd_tabrio_set_cells_batch(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto cells = read_cell_inputs(args, "cells");
    if (!cells)
        return error_reply(cells.error());
    // The job is mutable so that the vector can really be moved out of it. In a const closure
    // std::move would bind as a copy, and a batch of many thousand cells would be held twice.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), cells = std::move(*cells)](TenantScopedConn& conn) mutable {
        // The size has to be taken before the move on the next statement, since the moved vector
        // no longer tells how many cells came in. The limit is inclusive: 9,999 cells skip the
        // release, 10,000 trigger it.
        bool const large = cells.size() >= LARGE_CELL_COUNT;
        auto written = tabrio_set_cells_batch(conn, sheet_id, std::move(cells));
        // By now the batch's parameter, which took over the inputs, has been destroyed, so their
        // memory is already free and can be given back. This runs whether or not the write
        // succeeded, because a refused batch has used the same input memory.
        if (large)
            release_free_memory(conn);
        return reply_of(std::move(written));
    });
}

Reply cmd_tabrio_delete_cell(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto row = args.int64("row");
    if (!row)
        return error_reply(row.error());
    auto col = args.int64("col");
    if (!col)
        return error_reply(col.error());
    // Row goes before column, and as both are 64-bit integers a swap would compile and delete a
    // different cell. The reply doesn't tell a removed cell from one that was never there.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), row = *row, col = *col](TenantScopedConn& conn) {
        return reply_of(tabrio_delete_cell(conn, sheet_id, row, col));
    });
}

Reply cmd_tabrio_list_cells(CommandContext& ctx, Args const& args) {
    // A workbook opens with every cell of its sheets: written as text from the rows, the
    // list skips a record and a JSON tree of each cell.
    auto texts_only = args.optional_boolean("textsOnly");
    if (!texts_only)
        return error_reply(texts_only.error());
    // Leaving textsOnly out means the same as false, so full records are the default and the short
    // form must be asked for. The choice is made once and captured, so that the fast path and the
    // fallback below answer the same shape.
    auto listing = texts_only->value_or(false) ? CellListing::Texts : CellListing::Records;
    return range_listing(ctx, args, [listing](TenantScopedConn& conn, std::string const& sheet_id, auto const& range) {
        auto text = tabrio_list_cells_text(conn, sheet_id, range, listing);
        if (!text)
            return error_reply(text.error());
        // A sheet's whole listing runs through most of its pages: about 20 bytes of text for
        // each cell at the least.
        if (*text && (*text)->size() >= LARGE_CELL_COUNT * 20)
            release_free_memory(conn);
        // The text is moved into the reply, as a whole sheet's listing can be very large and a
        // copy would double it. It is still alive during the release above, so that step gives
        // back cache and already freed memory, not this string.
        if (*text)
            return ok_text_reply(std::move(**text));
        // Reached only when the text form succeeded but held nothing, which means that some row
        // could not be written directly. The listing is then run again on the same connection as
        // records, so that the store either answers them or gives its reason for refusing the row.
        return reply_of(tabrio_list_cells(conn, sheet_id, range), [listing](auto const& cells) {
            // Both writers take a cell and have the same function type, which is what lets one
            // conditional expression choose between them. A new listing kind would need its own
            // branch, since everything but Texts is written as records here.
            return json_array(cells, listing == CellListing::Texts ? &cell_text_json : &cell_json);
        });
    });
}

Reply cmd_tabrio_get_cell_metadata(CommandContext& ctx, Args const& args) {
    // Formatting shares the argument handling of the cell listing, so a change to how sheetId or
    // range is read affects both commands. There is no text path here: the entries are always
    // built as JSON one by one.
    return range_listing(ctx, args, [](TenantScopedConn& conn, std::string const& sheet_id, auto const& range) {
        return reply_of(tabrio_get_cell_metadata(conn, sheet_id, range),
                        [](auto const& list) { return json_array(list, &cell_metadata_json); });
    });
}

Reply cmd_tabrio_set_cell_metadata(CommandContext& ctx, Args const& args) {
    // No separate sheetId is read: whatever the store needs to find the target must come within
    // the metadata argument.
    auto metadata = read_cell_metadata(args, "metadata");
    if (!metadata)
        return error_reply(metadata.error());
    return tenant_job(ctx, [metadata = std::move(*metadata)](TenantScopedConn& conn) {
        return reply_of(tabrio_set_cell_metadata(conn, metadata));
    });
}

Reply cmd_tabrio_apply_structural_change(CommandContext& ctx, Args const& args) {
    auto input = read_structural_change_input(args, "input");
    if (!input)
        return error_reply(input.error());
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) mutable {
        // The two lists count together, so 4,000 cell writes and 6,000 metadata writes reach the
        // limit although neither does alone. The sum is taken first because the input is emptied
        // before the release.
        bool const large = input.cell_writes.size() + input.metadata_writes.size() >= LARGE_CELL_COUNT;
        // The input is passed without a move, so the job still owns both lists after the call,
        // unlike in the cell batch. That is why it has to be emptied by hand, and why the result,
        // written to JSON afterwards, must not refer to anything inside it.
        auto changed = tabrio_apply_structural_change(conn, input);
        if (large) {
            // An import's formatting comes 100,000 writes a call: their memory goes back with the pages'.
            input = {};
            release_free_memory(conn);
        }
        return reply_of(std::move(changed), structural_change_result_json);
    });
}

namespace {

// The owner id argument is `sheetId` or `spreadsheetId`.
std::string_view owner_key(SettingOwner owner) { return owner == SettingOwner::Sheet ? "sheetId" : "spreadsheetId"; }

// The owner decides two things: which argument holds the id and which kind of settings the store
// is asked for. Passing the same value to both keeps them in step, so a spreadsheetId can't be
// looked up as a sheet.
Reply get_settings_command(CommandContext& ctx, Args const& args, SettingOwner owner) {
    auto owner_id = args.text(owner_key(owner));
    if (!owner_id)
        return error_reply(owner_id.error());
    return tenant_job(ctx, [owner, owner_id = std::move(*owner_id)](TenantScopedConn& conn) {
        return reply_of(tabrio_get_settings(conn, owner, owner_id),
                        [](auto const& settings) { return json_array(settings, &sheet_setting_json); });
    });
}

Reply set_setting_command(CommandContext& ctx, Args const& args, SettingOwner owner) {
    auto owner_id = args.text(owner_key(owner));
    if (!owner_id)
        return error_reply(owner_id.error());
    auto key = args.text("key");
    if (!key)
        return error_reply(key.error());
    // The value arrives as a text that should hold JSON, and is forwarded as that text without
    // being parsed here. A caller sends a string such as "true" in quotes, not a bare JSON
    // boolean.
    auto value_json = args.text("valueJson");
    if (!value_json)
        return error_reply(value_json.error());
    return tenant_job(ctx, [owner, owner_id = std::move(*owner_id), key = std::move(*key),
                            value_json = std::move(*value_json)](TenantScopedConn& conn) {
        // Three texts follow the owner, in the order id, key, value. Nothing in their types guards
        // that order, so check it against the store's declaration when changing the call.
        return reply_of(tabrio_set_setting(conn, owner, owner_id, key, value_json));
    });
}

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

// The six settings commands are pairs over three shared helpers and differ within a pair only by
// the owner. Behaviour meant for both kinds belongs in the helper, so that sheets and workbooks
// don't drift apart.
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

Reply cmd_tabrio_create_named_range(CommandContext& ctx, Args const& args) {
    auto input = read_named_range_input(args, "input");
    if (!input)
        return error_reply(input.error());
    // No requestId is read for a named range and the job is not memoised, so a call sent twice
    // runs the create twice.
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_of(tabrio_create_named_range(conn, input), named_range_json);
    });
}

Reply cmd_tabrio_list_named_ranges(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    return tenant_job(ctx, [spreadsheet_id = std::move(*spreadsheet_id)](TenantScopedConn& conn) {
        return reply_of(tabrio_list_named_ranges(conn, spreadsheet_id),
                        [](auto const& ranges) { return json_array(ranges, &named_range_json); });
    });
}

Reply cmd_tabrio_update_named_range(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto patch = read_named_range_patch(args, "patch");
    if (!patch)
        return error_reply(patch.error());
    return tenant_job(ctx, [id = std::move(*id), patch = std::move(*patch)](TenantScopedConn& conn) {
        return reply_of(tabrio_update_named_range(conn, id, patch), named_range_json);
    });
}

Reply cmd_tabrio_delete_named_range(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    return tenant_job(
        ctx, [id = std::move(*id)](TenantScopedConn& conn) { return reply_of(tabrio_delete_named_range(conn, id)); });
}

Reply cmd_tabrio_resolve_named_range(CommandContext& ctx, Args const& args) {
    auto spreadsheet_id = args.text("spreadsheetId");
    if (!spreadsheet_id)
        return error_reply(spreadsheet_id.error());
    auto name = args.text("name");
    if (!name)
        return error_reply(name.error());
    return tenant_job(
        ctx, [spreadsheet_id = std::move(*spreadsheet_id), name = std::move(*name)](TenantScopedConn& conn) {
            // The parentheses matter: with braces, the JSON library may take the string as a
            // one-element list and answer an array instead of a plain JSON string.
            return reply_of(tabrio_resolve_named_range(conn, spreadsheet_id, name),
                            [](std::string const& range_ref) { return nlohmann::ordered_json(range_ref); });
        });
}

} // namespace varelix
