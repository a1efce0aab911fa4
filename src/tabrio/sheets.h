// Sheets (tabs) of a workbook: add, read, list in tab order, rename, delete (never the
// last one), reorder, colour, resize, and the workbook's active sheet. Each statement
// commits by itself except the delete, whose check and delete are one transaction.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

// NotFound "sheet {}" unless the tenant has a sheet with that id.
[[nodiscard]] std::expected<void, CommandError> require_sheet(db::TenantScopedConn& conn, std::string_view sheet_id);

// Name checks, then NotFound "spreadsheet {}"; the position is the given one as it is, or
// one past the workbook's greatest. Answers the sheet as inserted; the workbook row is
// left alone.
[[nodiscard]] std::expected<Sheet, CommandError> tabrio_create_sheet(db::TenantScopedConn& conn,
                                                                     std::string_view spreadsheet_id,
                                                                     std::string_view name,
                                                                     std::optional<int64_t> order_index);

// NotFound (the bare id) when the tenant has no such sheet.
[[nodiscard]] std::expected<Sheet, CommandError> tabrio_get_sheet(db::TenantScopedConn& conn,
                                                                  std::string_view sheet_id);

// Ordered by position alone; an unknown or empty workbook id gives an empty list.
[[nodiscard]] std::expected<std::vector<Sheet>, CommandError> tabrio_list_sheets(db::TenantScopedConn& conn,
                                                                                 std::string_view spreadsheet_id);

[[nodiscard]] std::expected<Sheet, CommandError> tabrio_rename_sheet(db::TenantScopedConn& conn,
                                                                     std::string_view sheet_id,
                                                                     std::string_view new_name);

// The "not the last sheet" check, the delete and the clearing of active_sheet_id run in
// one write transaction, so two concurrent deletes in a two-sheet workbook cannot both
// pass the check. Cells, formatting, settings and sheet-scoped names go by cascade.
[[nodiscard]] std::expected<void, CommandError> tabrio_delete_sheet(db::TenantScopedConn& conn,
                                                                    std::string_view sheet_id);

// Every listed id is checked before the first position is written; the listed sheets then
// get 0, 1, 2 … in list order (a repeated id ends at its later position).
[[nodiscard]] std::expected<void, CommandError> tabrio_reorder_sheets(db::TenantScopedConn& conn,
                                                                      std::string_view spreadsheet_id,
                                                                      std::vector<std::string> const& sheet_ids);

[[nodiscard]] std::expected<void, CommandError> tabrio_set_active_sheet(db::TenantScopedConn& conn,
                                                                        std::string_view spreadsheet_id,
                                                                        std::string_view sheet_id);

// Display size only: no cell is moved or deleted. NotFound "sheet {}".
[[nodiscard]] std::expected<Sheet, CommandError> tabrio_set_sheet_dimensions(db::TenantScopedConn& conn,
                                                                             std::string_view sheet_id,
                                                                             int64_t row_count, int64_t col_count);

// Each colour column is set alone; null clears it. NotFound (the bare id).
[[nodiscard]] std::expected<Sheet, CommandError> tabrio_set_sheet_color(db::TenantScopedConn& conn,
                                                                        std::string_view sheet_id,
                                                                        std::optional<int64_t> color_id);
[[nodiscard]] std::expected<Sheet, CommandError> tabrio_set_sheet_color_hex(
    db::TenantScopedConn& conn, std::string_view sheet_id, std::optional<std::string> const& color_hex);

} // namespace varelix::tabrio
