// Cell, formatting and structural commands: arguments in, one operation on the blocking
// pool, JSON out.
#include "ipc/command.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cells.h"
#include "tabrio/command_support.h"
#include "tabrio/structural_change.h"
#include "tabrio/wire.h"

namespace varelix {

using namespace tabrio;

namespace {

// The two listings of a sheet, whole or within `range`: contents and formatting.
template <typename Record>
Reply range_listing(CommandContext& ctx, Args const& args,
                    std::expected<std::vector<Record>, CommandError> (*list)(TenantScopedConn&, std::string_view,
                                                                             std::optional<CellRange> const&),
                    nlohmann::ordered_json (*write)(Record const&)) {
    // Arguments are read before the job is made, so a bad one is answered without touching the
    // database. The first one that fails decides the reply.
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    // Two layers: the outer result says whether the argument could be read, the inner optional
    // whether a rectangle was given. Without one the whole sheet is listed.
    auto range = read_optional_cell_range(args, "range");
    if (!range)
        return error_reply(range.error());
    // Everything is captured by value, since the job runs on the pool and must not lean on this
    // function's locals; `list` and `write` are plain function pointers.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), range = *range, list, write](TenantScopedConn& conn) {
        return reply_with(list(conn, sheet_id, range), [write](auto const& rows) { return json_array(rows, write); });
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
    // The rules on the place, the text and the type are applied by tabrio_set_cell inside the job,
    // so breaking one is reported from there.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), input = std::move(*input)](TenantScopedConn& conn) {
        return reply_with(tabrio_set_cell(conn, sheet_id, input), cell_json);
    });
}

Reply cmd_tabrio_set_cells_batch(CommandContext& ctx, Args const& args) {
    auto sheet_id = args.text("sheetId");
    if (!sheet_id)
        return error_reply(sheet_id.error());
    auto cells = read_cell_inputs(args, "cells");
    if (!cells)
        return error_reply(cells.error());
    // The reply is the number of cells upserted; inputs that deleted a cell are not counted in it.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), cells = std::move(*cells)](TenantScopedConn& conn) {
        return reply_of(tabrio_set_cells_batch(conn, sheet_id, cells));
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
    // A place that holds no cell is not an error: the delete then simply matches no row.
    return tenant_job(ctx, [sheet_id = std::move(*sheet_id), row = *row, col = *col](TenantScopedConn& conn) {
        return reply_of(tabrio_delete_cell(conn, sheet_id, row, col));
    });
}

// Record is deduced from both pointers, so a listing paired with another record's JSON writer does
// not compile.
Reply cmd_tabrio_list_cells(CommandContext& ctx, Args const& args) {
    return range_listing(ctx, args, &tabrio_list_cells, &cell_json);
}

Reply cmd_tabrio_get_cell_metadata(CommandContext& ctx, Args const& args) {
    return range_listing(ctx, args, &tabrio_get_cell_metadata, &cell_metadata_json);
}

// There is no sheetId argument here: the sheet is a field of the metadata itself, and
// tabrio_set_cell_metadata refuses an empty one.
Reply cmd_tabrio_set_cell_metadata(CommandContext& ctx, Args const& args) {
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
    // The input is moved into the job, so nothing may read it here after this line.
    return tenant_job(ctx, [input = std::move(*input)](TenantScopedConn& conn) {
        return reply_with(tabrio_apply_structural_change(conn, input), structural_change_result_json);
    });
}

} // namespace varelix
