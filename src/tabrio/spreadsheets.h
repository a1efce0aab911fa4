// Workbooks: creation with their first sheet, the full read that stamps the opening, the
// list, the update of name and description, and the delete that cascades to everything
// the workbook holds.
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

struct SpreadsheetInput {
    std::string name;
    std::optional<std::string> description;
};

// A null or absent name leaves the name; description: absent leaves, null clears.
struct SpreadsheetPatch {
    std::optional<std::string> name;
    Change<std::string> description;
};

// The workbook and its sheet "Feuille 1" (position 0, 1000 x 26) in one transaction: a
// failure leaves neither. Answers the workbook as written (no active sheet, never opened).
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_create_spreadsheet(db::TenantScopedConn& conn,
                                                                                 SpreadsheetInput const& input);

// The workbook row alone, or nothing; stamps nothing.
[[nodiscard]] std::expected<std::optional<Spreadsheet>, CommandError> load_spreadsheet_row(db::TenantScopedConn& conn,
                                                                                           std::string_view id);

// The workbook with its sheets in tab order, or nothing for an id the tenant lacks (no
// stamp then). Stamps last_opened_at with the time taken first; a failed stamp is ignored
// and the answer carries the time all the same. "empty id" for an empty id.
[[nodiscard]] std::expected<std::optional<SpreadsheetWithSheets>, CommandError> tabrio_get_spreadsheet(
    db::TenantScopedConn& conn, std::string_view id);

// Every workbook of the tenant, newest updated_at first.
[[nodiscard]] std::expected<std::vector<Spreadsheet>, CommandError> tabrio_list_spreadsheets(
    db::TenantScopedConn& conn);

// Name checks first, then NotFound (the id) for a missing workbook. A patch that asks for
// nothing answers the row unchanged without writing; otherwise name, description and
// updated_at are written and the merged record answered.
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_update_spreadsheet(db::TenantScopedConn& conn,
                                                                                 std::string_view id,
                                                                                 SpreadsheetPatch const& patch);

// One statement; the database cascades to sheets, cells, formatting, settings, named
// ranges and versions. NotFound (the id) when nothing was deleted.
[[nodiscard]] std::expected<void, CommandError> tabrio_delete_spreadsheet(db::TenantScopedConn& conn,
                                                                          std::string_view id);

} // namespace varelix::tabrio
