// What a whole-workbook version takes of its sheets besides their cells: the formatting
// rows and the sheet settings of every sheet, gathered sheet by sheet.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <vector>

namespace varelix::tabrio {

struct SheetExtras {
    std::vector<CellMetadata> cell_metadata;
    std::vector<SnapshotSheetSetting> sheet_settings;
};

// For each sheet in the order given: its formatting (by row, then column), then its
// settings (by key), each setting carrying the sheet's id. The first failure fails the
// whole call; no partial lists. Reads sheet by sheet, with no snapshot across sheets.
[[nodiscard]] std::expected<SheetExtras, CommandError> collect_sheet_extras(db::TenantScopedConn& conn,
                                                                            std::vector<Sheet> const& sheets);

} // namespace varelix::tabrio
