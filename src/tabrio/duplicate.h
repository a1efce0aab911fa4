// A copy of a workbook under a new name: sheets in their order with dimensions and tab
// colours, cells, formatting, sheet settings and workbook settings. Named ranges, versions
// and lineage stay with the source.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <string_view>

namespace varelix::tabrio {

// The name is trimmed and, past the workbook limit, cut on a character boundary (a copy
// name derived from a long accented one never fails). The whole copy is one transaction.
// The source's sheet ids found inside cell values and setting values (a chart's source, a
// chart sheet) are replaced by their copies' ids, so the copy never draws from the source.
// Answers the new workbook as read after the commit.
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_duplicate_spreadsheet(db::TenantScopedConn& conn,
                                                                                    std::string_view source_id,
                                                                                    std::string_view name);

} // namespace varelix::tabrio
